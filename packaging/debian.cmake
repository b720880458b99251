# The Debian package, built by `make package` (scripts/package.sh) with CPack's DEB generator. The
# build it packages is configured with the prefix /usr and the games layout, so the package holds
# /usr/games/beatlanes and /usr/share/games/beatlanes/ as Debian's own games do.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME beatlanes)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the beatlanes developers")
set(CPACK_PACKAGE_CONTACT "beatlanes developers <developers@beatlanes.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # beatlanes_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binary itself (dpkg-shlibdeps), except FluidSynth, which the game
# opens itself when the synthesizer starts; the SoundFont is only read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfluidsynth3, fluid-soundfont-gm")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D arcade shooter locked to its own music")
# CPack puts the summary above this, as the first line of the Description field.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Twelve lanes run away from you toward the horizon over the Earth; invaders
swing down onto the far end of the lanes in time with the music and march
toward you. You hold the eight blue lanes with a cannon that fires only on
beats, and every shot, kill and landing is a note in the song, played live
as General MIDI through an embedded FluidSynth. There is no score and no
game over: guard the Earth's population for as long as you like.")
include(CPack)
