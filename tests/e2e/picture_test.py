#!/usr/bin/env python3
"""What a player sees, from screenshots of the real game, kept as artifacts. Coordinates are
screen pixels from the top-left corner; colour values are 0 to 255."""
import time

from game_driver import Picture, check, keep, main

BLUE_LETTERS = lambda r, g, b: b > 191 and r < 153 and g < 153   # the menu items' letters
# A band through the middle of each item, tall enough for either size.
ITEM_BANDS = {"Tutorial": (215, 50), "Play": (345, 46), "Exit": (472, 46)}


def item_width(picture, item):
    top, height = ITEM_BANDS[item]
    return picture.extent(0, top, 1024, height, BLUE_LETTERS)


def menu_problems(menu):
    """The three items drawn (their letters span a good width) over the Earth: none when fine."""
    problems = ["menu item %s is missing (its letters span %d pixels)" % (item, item_width(menu, item))
                for item in ITEM_BANDS if item_width(menu, item) <= 150]
    r, g, b = menu.mean(150, 660, 720, 90)
    if not (b > r and b > 50):
        problems.append("no Earth behind the menu (mean %d %d %d)" % (r, g, b))
    return problems


def scenario_menu_and_play(run):
    """The start menu and the first seconds of play: the three items over the Earth with the one
    under the pointer larger; then the lane field with four green lanes and eight blue ones,
    thirteen glowing lines, the Earth dimmed, the cannon and its tube at the near end, the sky
    over the far end empty and then the first drum invaders swinging in over it."""
    run.start_display()
    game = run.start_game()
    game.wait_for_menu()
    game.point_at_item("Tutorial")
    menu_tutorial = run.grab("menu_tutorial")
    keep(menu_tutorial, "picture_menu_tutorial")
    game.point_at_item("Play")
    menu_play = run.grab("menu_play")
    keep(menu_play, "picture_menu_play")

    problems = menu_problems(menu_play)
    check(not problems, "; ".join(problems))
    # Scales 4.5 against 3.8: the item under the pointer is about 18 % wider.
    for item, large, small in (("Play", menu_play, menu_tutorial), ("Tutorial", menu_tutorial, menu_play)):
        wide, narrow = item_width(large, item), item_width(small, item)
        check(wide * 100 > narrow * 110, "%s under the pointer is not larger (%d vs %d)" % (item, wide, narrow))

    game.click(1)
    game.wait_for_song(0)   # motion before play has begun moves the menu's pointer, not the cannon
    game.move(-3000, 0)   # the cannon to the leftmost blue lane, lane 4
    game.wait_frames(3)
    play_start = run.grab_raw("play_start")
    # Drum invaders swing in over the far end within the first four seconds of song. Screens are
    # grabbed quickly and looked at afterwards.
    grabs = []
    while game.shown().song < 3900:
        grabs.append(run.grab_raw("incoming_%d" % len(grabs)))
        time.sleep(0.15)
    keep(play_start, "picture_play_start")
    play = Picture(play_start)

    # Lanes 0 to 3 are the base's, lit green at their near end; the rest the player's, blue.
    r, g, b = play.mean(130, 505, 200, 25)
    check(g > b and g > r and g > 25, "green lanes not lit (mean %d %d %d)" % (r, g, b))
    r, g, b = play.mean(530, 505, 360, 25)
    check(b > g + 25 and b > r + 25, "blue lanes not lit (mean %d %d %d)" % (r, g, b))
    for row in (330, 450):
        runs = play.bright_runs(row)
        check(12 <= runs <= 15, "%d lines cross row %d, expected 13" % (runs, row))
    dimmed, lit = play.mean(150, 690, 720, 60)[2], menu_play.mean(150, 690, 720, 60)[2]
    check(dimmed * 10 < lit * 7, "Earth not dimmed in play (%d against %d on the menu)" % (dimmed, lit))

    # The cannon and its tube stand at the near end of lane 4, and nothing like them at lane 10.
    bright = lambda r, g, b: r + g + b > 306
    cannon, empty = play.count(330, 480, 150, 140, bright), play.count(800, 560, 120, 60, bright)
    check(cannon > 400, "no cannon at the near end (%d bright pixels)" % cannon)
    check(cannon > empty * 4, "cannon region not brighter than an empty lane end (%d against %d)" % (cannon, empty))
    sky_lit = lambda r, g, b: r + g + b > 153
    sky = play.count(150, 105, 724, 110, sky_lit)
    check(sky < 30, "sky over the far end not empty at the start (%d pixels)" % sky)

    invaders, best = 0, None
    for path in grabs:
        found = Picture(path).count(150, 105, 724, 110, sky_lit)
        if found > invaders:
            invaders, best = found, path
        if invaders > 60:
            break
    check(invaders > 60, "no invaders over the far end within four seconds (%d pixels)" % invaders)
    keep(best, "picture_play_incoming")

    # A few seconds of firing from the middle of the blue lanes, kept for people to look at.
    game.move(600, 0)
    game.press(1)
    time.sleep(4)
    keep(run.grab_raw("firing"), "picture_play_firing")
    game.release(1)
    game.escape(5)


def scenario_tutorial_caption(run):
    """A player chooses Tutorial: its first caption glows over the field in the first two
    seconds of song and has faded out by the fourth."""
    run.start_display()
    game = run.start_game()
    game.wait_for_menu()
    game.choose("Tutorial")
    game.wait_for_song(800)
    early, _, early_at = game.grab("caption")
    game.wait_for_song(4000)
    late, late_at, _ = game.grab("caption_gone")
    keep(early, "picture_tutorial_caption")
    keep(late, "picture_tutorial_caption_gone")
    check(early_at < 2000, "first screenshot came late, at %d ms of song" % early_at)
    check(late_at > 3600, "second screenshot came early, at %d ms of song" % late_at)
    # The caption's letters: blue glyphs inside a white glow, at most three quarters opaque over
    # the dark sky. The band is its left part, clear of the lanes' far end.
    letters = lambda r, g, b: b > 64 and b > r + 25
    shown = Picture(early).count(130, 205, 220, 70, letters)
    gone = Picture(late).count(130, 205, 220, 70, letters)
    check(shown > 1500, "the first caption is not on screen at %d ms (%d caption pixels)" % (early_at, shown))
    check(gone < shown / 10, "the caption is still on screen at %d ms (%d against %d pixels)" % (late_at, gone, shown))
    game.escape(5)


if __name__ == "__main__":
    main(globals())
