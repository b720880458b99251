# Shared steps of the play-through tests: a newcomer's session with the real binary under Xvfb,
# steered by song time, and the checks made afterwards on what it left behind (the song recording,
# the WAV, the screenshots). Source it after lib.sh.
#
# The game's song time is read from its own song recording (BEATLANES_RECORD_MIDI), which is
# complete on disk after every message: the drum steps (keys 36, 38 and 42 on channel 10) follow a
# fixed pattern from beat 16 on, so the number of them heard so far says which beat the song is
# on, and the recording's clock (milliseconds since the recording began) says how long ago. To
# cover two minutes of song in a short test, F is held for bursts while nothing needs watching;
# each frame then advances the song by the longest step, and after each burst the tests wait for
# the next drum step to know the song time again.

PT_BEAT_MS=200           # one beat
PT_FIRST_FRAME_MS=17     # the first frame of play is 1/60 s long and falls on beat 0
PT_F_GAP_MS=2000         # further ahead than this, hold F
PT_F_LAND_MS=1000        # a burst aims to stop this far short of the target
PT_DRUM_KEYS='$5 == 36 || $5 == 38 || $5 == 42'

now_ns() { date +%s%N; }

# ---- the drum steps' beats ----

# Beat of every drum step the song plays, in order, for the first n steps. A drum invader is
# launched on every step of the 16-step pattern that has a drum, once the song has reached that
# step's phrase (16 beats each), and its drum sounds when it lands 16 beats later.
pt_drum_step_beats() {
  awk -v n="$1" 'BEGIN {
    split("0 -1 1 4 3 -1 1 4 -1 1 3 4 0 -1 2 4", phrase, " ")   # -1: a step without a drum
    for (launch = 0; count < n; launch++) {
      p = phrase[launch % 16 + 1]
      if (p >= 0 && int(launch / 16) >= p) { print launch + 16; count++ }
    }
  }'
}
mapfile -t PT_BEATS < <(pt_drum_step_beats 4000)

# ---- the recording ----

pt_csv() { midicsv "$PT_REC" 2>/dev/null; }

# "count last_tick" of the drum steps recorded so far. The file can be caught in the middle of a
# write, so a read that fails is tried again.
pt_drums_so_far() {
  local out
  for _ in 1 2 3 4 5; do
    if out=$(pt_csv | awk -F', *' "\$3 == \"Note_on_c\" && \$4 == 10 && \$6 > 0 && ($PT_DRUM_KEYS) { n++; t = \$2 } END { print n + 0, t + 0 }"); then
      echo "$out"; return 0
    fi
    sleep 0.02
  done
  fail "$PT_NAME: the song recording cannot be read"
}

# Milliseconds on the recording's clock now.
pt_now_tick() { echo $(( ($(now_ns) - PT_ORIGIN_NS) / 1000000 )); }
pt_tick_of_ns() { echo $(( ($1 - PT_ORIGIN_NS) / 1000000 )); }

pt_log() { echo "$*" >>"$PT_LOG"; }

# pt_start NAME OPTIONS...: starts the game recording its song into NAME.mid and waits until the
# seven program changes of start-up are on disk. Their write time fixes the recording's clock
# against the wall clock. The sound settings come from the caller's environment.
pt_start() {
  PT_NAME=$1; shift
  PT_REC="$E2E_DIR/$PT_NAME.mid"
  PT_LOG="$E2E_DIR/$PT_NAME.events"
  : >"$PT_LOG"
  PT_F_UP_TICK=-1
  PT_RATE10=60                       # tenths of a song millisecond per wall millisecond with F held;
                                     # learnt from each burst, and rather too high than too low
  BEATLANES_RECORD_MIDI="$PT_REC" start_game "$@"
  wait_for_window >/dev/null
  local programs=0 last=0
  for _ in $(seq 200); do
    if [ -s "$PT_REC" ]; then
      read -r programs last < <(pt_csv | awk -F', *' '$3 == "Program_c" { n++; t = $2 } END { print n + 0, t + 0 }')
      [ "$programs" -ge 7 ] && break
    fi
    sleep 0.05
  done
  [ "$programs" = 7 ] || fail "$PT_NAME: $programs program changes recorded at start-up, expected 7"
  PT_ORIGIN_NS=$(( $(date -r "$PT_REC" +%s%N) - last * 1000000 ))
  PT_LAST_PROGRAM_TICK=$last
  pt_log ORIGIN "$PT_ORIGIN_NS"
  pt_wait_for_menu
}

# Waits until the menu is on screen. Only then does the game run its frame loop, whose first
# events capture the pointer; motion before that is lost when the pointer is captured.
pt_wait_for_menu() {
  local lit
  for _ in $(seq 100); do
    lit=$(xwd -root -silent | convert xwd:- -scale '1x1!' -format '%[fx:int(1000*mean)]' info: 2>/dev/null || echo 0)
    [ "$lit" -gt 20 ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "$PT_NAME: the menu did not come up within 10 s"
}

# pt_choose ITEM: "Tutorial" or "Play" on the menu. The pointer is captured, so only relative
# motion reaches the game. Full screen the menu holds the pointer's height to 0..153 pixels and
# spreads it over the items: up against the top first, then down onto the item. In a window the
# pointer starts in the middle of "Tutorial"; "Play" is 107 pixels below it.
pt_choose() {
  if [ "${PT_WINDOWED:-}" ]; then
    case "$1" in Play) xdotool mousemove_relative -- 0 107 ;; esac
  else
    xdotool mousemove_relative -- 0 -1000
    sleep 0.3
    case "$1" in Tutorial) xdotool mousemove_relative -- 0 26 ;; Play) xdotool mousemove_relative -- 0 80 ;; esac
  fi
  sleep 0.3
  pt_log CLICK "$(now_ns)"
  PT_CLICK_NS=$(now_ns)
  xdotool click 1
}

# Moves the pointer back and forth across the lanes until the game ends: the player's sweep.
pt_sweep_lanes() {
  (
    while kill -0 "$GAME_PID" 2>/dev/null; do
      for step in 40 -40; do
        for _ in $(seq 26); do xdotool mousemove_relative -- "$step" 0 2>/dev/null || exit 0; sleep 0.03; done
      done
    done
  ) &
  PT_SWEEP_PID=$!
}

# ---- song time ----

# The song time now, in milliseconds. After a burst of F it waits for the first drum step heard
# since, which fixes the beat again.
pt_song_ms() {
  local count tick waited=0
  while :; do
    read -r count tick < <(pt_drums_so_far)
    if [ "$count" = 0 ]; then
      [ "$PT_F_UP_TICK" -lt 0 ] || fail "$PT_NAME: no drum step heard after holding F"
      echo $(( ($(now_ns) - PT_CLICK_NS) / 1000000 )); return 0
    fi
    if [ "$tick" -gt $((PT_F_UP_TICK + 60)) ]; then
      local beat=${PT_BEATS[$((count - 1))]}
      echo $(( beat * PT_BEAT_MS + PT_FIRST_FRAME_MS + $(pt_now_tick) - tick )); return 0
    fi
    waited=$((waited + 1))
    [ "$waited" -lt 250 ] || fail "$PT_NAME: no drum step within 5 s after F was let go"
    sleep 0.02
  done
}

# Holds F for about $1 wall milliseconds.
pt_hold_f() {
  pt_log F_DOWN "$(now_ns)"
  xdotool keydown f
  sleep "$(awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }')"
  xdotool keyup f
  local up; up=$(now_ns)
  pt_log F_UP "$up"
  PT_F_UP_TICK=$(pt_tick_of_ns "$up")
}

# pt_advance_to MS: lets the song run to that song time, in bursts of F while it is far off.
pt_advance_to() {
  local target=$1 now gap
  while :; do
    now=$(pt_song_ms)
    gap=$((target - now))
    [ "$gap" -gt 20 ] || return 0
    if [ "$gap" -le "$PT_F_GAP_MS" ]; then
      sleep "$(awk -v ms="$gap" 'BEGIN { printf "%.3f", ms / 1000 }')"
      return 0
    fi
    # F only once the first drum step has been heard: before it the song time is known only
    # from the click.
    if [ "$now" -lt 3400 ]; then
      sleep "$(awk -v ms=$((3400 - now)) 'BEGIN { printf "%.3f", ms / 1000 }')"
      continue
    fi
    local burst=$(( (gap - PT_F_LAND_MS) * 10 / PT_RATE10 ))
    [ "$burst" -ge 40 ] || burst=40
    local started; started=$(now_ns)
    pt_hold_f "$burst"
    local after; after=$(pt_song_ms)
    # What the burst gained beyond the real time that passed: the next burst's rate.
    local wall=$(( ($(now_ns) - started) / 1000000 ))
    local gained=$(( after - now - (wall - burst) ))
    local rate10=$(( gained * 125 / (burst * 10) ))   # a quarter over what was measured
    [ "$rate10" -ge 10 ] || rate10=10
    PT_RATE10=$rate10
  done
}

# pt_grab NAME: a screenshot now (raw, converted afterwards), logged with its wall time.
pt_grab() {
  local before; before=$(now_ns)
  xwd -root -silent >"$E2E_DIR/$1.xwd" || fail "could not grab the screen for $1"
  pt_log GRAB "$1" $(( (before + $(now_ns)) / 2 ))
}

# pt_escape: Escape, then the game must end with status 0.
pt_escape() {
  pt_log ESCAPE "$(now_ns)"
  xdotool key Escape
  wait_game_exit 15
  [ -n "${PT_SWEEP_PID:-}" ] && { kill "$PT_SWEEP_PID" 2>/dev/null || true; wait "$PT_SWEEP_PID" 2>/dev/null || true; }
  PT_SWEEP_PID=""
  xdotool mouseup 1 2>/dev/null || true
  xdotool mouseup 3 2>/dev/null || true
  [ "$GAME_STATUS" = 0 ] || fail "$PT_NAME: exit status $GAME_STATUS after Escape"
  midicsv "$PT_REC" >"$E2E_DIR/$PT_NAME.csv" || fail "$PT_NAME: midicsv cannot read the finished recording"
}

# ---- following the tutorial ----

# The tutorial's captions as the player reads them: start (ms of song), whether it is emphasised,
# its first and second line ("-" for none). The buttons are pressed as each one says.
PT_CAPTIONS=(
  "0|0|Move mouse sideways|-"
  "4000|0||ADB             "
  "5500|0|Automatic Defense Base|-"
  "9000|0|Base defends green lanes|-"
  "11000|0||You defend blue lanes"
  "16000|0|Mouse buttons fire|-"
  "20000|1|Left = power shot|-"
  "24000|1|Kills most enemies|-"
  "30000|1|Hold down for|auto-repeat fire"
  "38000|0|Power shot uses|humans as ammo"
  "43000|0|Right mouse button|fires weak shot"
  "48000|0|Ineffective against|most targets"
  "53000|0|Use against|tiny invaders"
  "58000|1|Weak shot does NOT|consume humans"
  "66000|1|Hold down right|for rapid weak shot"
  "79000|0|Enemies have|varying abilities"
  "83000|1|Spinners drop more bombs|as they get closer"
  "92000|1|Minimize casualties|by shooting in order"
  "99000|1|Collect powerups by|colliding with them"
  "112000|0|GOOD LUCK|-"
)
PT_LOOK_AFTER_MS=900     # each caption is looked at this long after it comes up

# The captions on which the player does something.
pt_acts_on_caption() { case "$1" in 5|6|7|8|9|10|11|12|13|14|15|16|19) return 0 ;; esac; return 1; }

# What the player does on reading caption $1.
pt_act_on_caption() {
  case "$1" in
    5) xdotool click 1; sleep 0.2; xdotool click 3 ;;        # mouse buttons fire
    6) xdotool click 1; sleep 0.3; xdotool click 1 ;;        # left = power shot
    7) xdotool click 1 ;;
    8) xdotool mousedown 1 ;;                                # hold down for auto-repeat
    9) xdotool mouseup 1 ;;
    10) xdotool click 3; sleep 0.3; xdotool click 3 ;;       # right fires the weak shot
    11|12|13) xdotool click 3 ;;
    14) xdotool mousedown 3 ;;                               # hold down right
    15) xdotool mouseup 3 ;;
    16) xdotool mousedown 1; xdotool mousedown 3 ;;          # both buttons from here on
    19) xdotool mouseup 1; xdotool mouseup 3 ;;
  esac
}

# pt_follow_captions GRAB: two minutes of song, reading every caption as it comes up (and, when
# GRAB is set, taking a screenshot of it), then Escape at 120 s.
pt_follow_captions() {
  local grab=$1 i start
  pt_sweep_lanes
  for i in "${!PT_CAPTIONS[@]}"; do
    [ -z "$PT_LOOSELY" ] || pt_acts_on_caption "$i" || continue
    start=${PT_CAPTIONS[$i]%%|*}
    pt_advance_to $((start + PT_LOOK_AFTER_MS))
    [ -n "$grab" ] && pt_grab "caption_$i"
    pt_act_on_caption "$i"
  done
  pt_advance_to 120500
  pt_escape
}

# ---- checks afterwards ----

# The recording's drum steps with their beats: "tick beat" per line.
pt_drum_ticks() {
  awk -F', *' "\$3 == \"Note_on_c\" && \$4 == 10 && \$6 > 0 && ($PT_DRUM_KEYS) { print \$2 }" "$E2E_DIR/$PT_NAME.csv" |
    paste -d' ' - <(printf '%s\n' "${PT_BEATS[@]}") | awk 'NF == 2'
}

# Stretches of the run at normal speed, as "from to" recording ticks: from the click (or a little
# after F was let go) to the next burst of F (or the end).
pt_normal_stretches() {
  awk -v origin="$PT_ORIGIN_NS" '
    function tick(ns) { return int((ns - origin) / 1000000) }
    $1 == "CLICK" { from = tick($2) }
    $1 == "F_DOWN" { print from, tick($2); from = -1 }
    $1 == "F_UP" { from = tick($2) + 100 }
    $1 == "ESCAPE" { if (from >= 0) print from, tick($2) }' "$PT_LOG"
}

# Prints what is wrong with the drum steps' timing: the first one 16 beats after the click, and in
# every stretch at normal speed all of them on one beat grid, within a frame or two (the test
# build runs at 20 to 40 frames a second under load, and a note leaves on the first frame after
# its beat). The grid's beat is 200 ms, or up to a quarter longer while slow time runs; fitted to
# a stretch of a second or two it comes out within 20 ms of that.
pt_grid_problems() {
  local slack=${PT_GRID_SLACK_MS:-35}   # furthest a drum step may lie off its stretch's grid
  local click_tick; click_tick=$(pt_tick_of_ns "$(awk '$1 == "CLICK" { print $2 }' "$PT_LOG")")
  pt_drum_ticks | awk -v name="$PT_NAME" -v slack="$slack" -v click="$click_tick" -v stretches="$(pt_normal_stretches | tr '\n' ';')" '
    BEGIN { m = split(stretches, s, ";"); for (i = 1; i <= m; i++) { split(s[i], r, " "); from[i] = r[1]; to[i] = r[2] } }
    NR == 1 { first = $1 - click; if (first < 3000 || first > 3700) print "first drum step " first " ms after the click, not 3200" }
    {
      steps++
      for (i = 1; i <= m; i++) if (s[i] != "" && $1 >= from[i] && $1 <= to[i]) { k = count[i]++; tk[i, k] = $1; bt[i, k] = $2; checked++ }
    }
    END {
      for (i = 1; i <= m; i++) {
        n = count[i]; if (n < 3) continue
        sb = st = sbb = sbt = 0
        for (k = 0; k < n; k++) { sb += bt[i, k]; st += tk[i, k]; sbb += bt[i, k] * bt[i, k]; sbt += bt[i, k] * tk[i, k] }
        beat = (n * sbt - sb * st) / (n * sbb - sb * sb); at = (st - beat * sb) / n
        off = 0
        for (k = 0; k < n; k++) { d = tk[i, k] - at - beat * bt[i, k]; if (d < 0) d = -d; if (d > off) off = d }
        if (off > widest) widest = off
        if (beat < 180 || beat > 260 || off > slack)
          printf "between ticks %d and %d the drum steps keep a beat of %.0f ms, up to %.0f ms off it\n", from[i], to[i], beat, off
      }
      printf "%s: %d drum steps, %d of them at normal speed, at most %.0f ms off the grid\n", name, steps, checked, widest > "/dev/stderr"
      if (steps < 100) print "only " steps " drum steps recorded"
      if (checked < 30) print "only " checked " drum steps heard at normal speed"
    }'
}

# Peak of every 10 ms of the WAV (16-bit), one per line, after checking the header.
pt_wav_peaks() {
  local wav=$1
  [ "$(head -c4 "$wav")" = RIFF ] || fail "$PT_NAME: the WAV is not a RIFF file"
  local channels rate bits
  channels=$(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')
  rate=$(od -An -tu4 -j24 -N4 "$wav" | tr -d ' ')
  bits=$(od -An -tu2 -j34 -N2 "$wav" | tr -d ' ')
  [ "$rate" = 44100 ] && [ "$bits" = 16 ] || fail "$PT_NAME: WAV at $rate Hz, $bits bits"
  od -An -v -td2 -w$((441 * channels * 2)) -j44 "$wav" |
    awk '{ m = 0; for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } print m }'
}

# Prints what is wrong with the WAV: sound must begin with the first drum step (silence before
# it, from the start of the sound output on), and every drum step after it must be heard.
pt_wav_problems() {
  local wav=$1
  [ -s "$wav" ] || { echo "no WAV was written"; return; }
  pt_wav_peaks "$wav" >"$E2E_DIR/$PT_NAME.peaks"
  pt_drum_ticks | awk -v name="$PT_NAME" -v program="$PT_LAST_PROGRAM_TICK" -v peaks="$E2E_DIR/$PT_NAME.peaks" '
    BEGIN {
      while ((getline p < peaks) > 0) peak[blocks++] = p
      for (first = 0; first < blocks && peak[first] <= 64; first++) {}
      if (first == blocks) { print "the WAV is silent throughout"; exit }
      for (i = 0; i < first; i++) if (peak[i] > quiet) quiet = peak[i]
    }
    NR == 1 {
      # The sound output starts during start-up, before the program changes: the first sound in
      # the WAV is the first drum step if the two clocks are this far apart.
      lag = $1 - first * 10
      if (lag < -20 || lag > program + 30)
        print "sound starts " first * 10 " ms into the WAV, the first drum step at " $1 " ms of the recording (start-up took " program " ms)"
    }
    {
      b = int(($1 - lag) / 10); loud = 0
      for (i = b - 1; i <= b + 6 && i < blocks; i++) if (peak[i] > loud) loud = peak[i]
      if (i <= b + 6) { late++; next }
      if (loud < 300) { silent++; if (silent <= 3) print "the drum step at " $1 " ms is not heard (peak " loud ")" }
      heard++
    }
    END {
      if (first < blocks && heard < 100) print "only " heard " drum steps in the WAV"
      printf "%s: %d drum steps heard, before the first one the loudest sample was %d\n", name, heard, quiet > "/dev/stderr"
    }'
}

# Song time (ms) at each screenshot, "name ms" per line, from the drum step before it: every
# screenshot is taken at normal speed after a drum step has been heard, or before the first drum
# step and any F at all.
pt_grab_song_times() {
  pt_drum_ticks >"$E2E_DIR/$PT_NAME.drums"
  awk -v origin="$PT_ORIGIN_NS" -v beat_ms="$PT_BEAT_MS" -v first_frame="$PT_FIRST_FRAME_MS" -v drums="$E2E_DIR/$PT_NAME.drums" '
    BEGIN { n = 0; while ((getline line < drums) > 0) { split(line, d, " "); tick[n] = d[1]; beat[n] = d[2]; n++ } }
    $1 == "GRAB" {
      g = int(($3 - origin) / 1000000)
      i = 0
      while (i + 1 < n && tick[i + 1] <= g) i++
      print $2, beat[i] * beat_ms + first_frame + g - tick[i]
    }' "$PT_LOG"
}

# "count x0 x1 columns" of the widest run of caption-coloured pixels in the screen rows from top
# to top + height of a screenshot: the glowing letters are light blue, with equal red and green
# well below the blue. A run is made of columns holding a few such pixels (a stroke, not a stray
# pixel) with no gap wider than a space between words; it stands for one line of text, while a
# blue ball or capsule elsewhere in the rows makes a run of its own. "0 -1 -1 0" when there is
# none. Every other pixel of every other row is looked at: the strokes are thicker than that.
pt_ink_in_rows() {
  local grab=$1 top=$2 height=$3
  convert "$grab" -crop "1024x${height}+0+${top}" +repage -sample 50% -depth 8 rgb:- 2>/dev/null | od -An -tu1 -v -w3 |
    awk '{ r = $1; g = $2; b = $3; d = r - g
           if (b > 204 && b - r > 38 && r > 77 && d < 13 && d > -13) column[(NR - 1) % 512]++ }
         function close_run() { if (cols > best_cols) { best_cols = cols; best_n = n; best_x0 = x0; best_x1 = last } cols = 0; n = 0 }
         END {
           last = -100
           for (x = 0; x < 512; x++) if (column[x] >= 2) {
             if (x - last > 32) { close_run(); x0 = x }
             cols++; n += column[x]; last = x
           }
           close_run()
           if (best_cols == 0) print 0, -1, -1, 0; else print 4 * best_n, 2 * best_x0, 2 * best_x1 + 1, best_cols
         }'
}

# Where a caption line is drawn at song time t (s): "top left_ink right_ink height", screen
# pixels from the top-left corner. Line 1 or 2 of text, emphasised or not, centred on the screen
# with its sway and its size wobble; leading and trailing spaces hold no ink.
pt_caption_line_place() {
  awk -v t="$1" -v line="$2" -v emphasis="$3" -v text="$4" 'BEGIN {
    m = 1 + 0.05 * sin(3 * t); sx = 6 * sin(t / 8); sy = 4 * cos(t / 8)
    len = length(text); lead = match(text, /[^ ]/) - 1; trimmed = text; sub(/ +$/, "", trimmed)
    w = int(int(40 * len) * m); left = 512 + sx - int(w / 2)
    top = (line == 2 ? 300 : (emphasis ? 150 : 200)) - sy
    printf "%d %d %d %d\n", top, left + lead * 40 * m, left + length(trimmed) * 40 * m, 80 * m
  }'
}

# Prints what is wrong with the screenshot of each caption: both of its lines must glow where the
# caption is drawn at that moment, as wide as their text.
pt_caption_problems() {
  local name t i row start emphasis first second line text
  while read -r name t; do
    i=${name#caption_}
    IFS='|' read -r start emphasis first second <<<"${PT_CAPTIONS[$i]}"
    local age=$((t - start)) hold=2000
    [ "$second" != - ] && hold=3500
    if [ "$age" -lt 200 ] || [ "$age" -gt $((hold - 100)) ]; then
      echo "caption $i (\"$first\" / \"$second\") was looked at $age ms after it came up, not while it shows fully"
      continue
    fi
    for line in 1 2; do
      text=$first; [ "$line" = 2 ] && text=$second
      [ -z "$text" ] || [ "$text" = - ] && continue
      local top left right height count x0 x1
      read -r top left right height < <(pt_caption_line_place "$(awk -v ms="$t" 'BEGIN { print ms / 1000 }')" "$line" "$emphasis" "$text")
      read -r count x0 x1 _ < <(pt_ink_in_rows "$E2E_DIR/$name.xwd" $((top - 3)) $((height + 6)))
      local letters; letters=$(tr -d ' ' <<<"$text" | wc -c)
      if [ "$count" -lt $(( (letters - 1) * 250 )) ]; then
        echo "caption $i: \"$text\" not on screen at $t ms of song ($count caption pixels)"
      elif [ $((x0 - left)) -lt -20 ] || [ $((x0 - left)) -gt 20 ] || [ $((x1 - right)) -lt -24 ] || [ $((x1 - right)) -gt 20 ]; then
        echo "caption $i: \"$text\" glows from x $x0 to $x1 at $t ms of song, where it is drawn from $left to $right"
      fi
    done
  done < <(pt_grab_song_times)
}

# Prints the screenshots in which a caption line glows: a run of caption-coloured columns in
# either line's rows wider than a short word (the shortest line, "GOOD LUCK", is 360 pixels).
pt_captions_seen() {
  local name t rows count x0 x1 columns
  while read -r name t; do
    for rows in "140 100" "290 100"; do
      read -r count x0 x1 columns < <(pt_ink_in_rows "$E2E_DIR/$name.xwd" $rows)
      [ "$columns" -lt 60 ] || echo "$name at $t ms of song: caption-coloured from x $x0 to $x1"
    done
  done < <(pt_grab_song_times)
}

# Keeps a screenshot as $BUILD_DIR/artifacts/NAME.png for people to look at.
pt_keep() {
  local dir="${BUILD_DIR:-$E2E_DIR}/artifacts"
  mkdir -p "$dir"
  convert "$E2E_DIR/$1.xwd" "$dir/$2.png" 2>/dev/null || true
}

# pt_check_report CODE_NAME: the failure report was printed (its exact layout is checked by the
# MIDI failure test) and says that the game plays on.
pt_check_report() {
  local out="$E2E_DIR/game.out"
  grep -Eq '^Error code: 0x[0-9a-f]{8} $' "$out" || fail "$PT_NAME: no failure report printed"
  grep -q "^$1: " "$out" || fail "$PT_NAME: the report does not name $1"
  grep -q 'The game plays on without sound' "$out" || fail "$PT_NAME: the report does not say that play goes on"
}

# When no caption needs to be caught on screen, the session is steered more loosely: it stops
# only where the player acts, and holds F further and closer to each stop.
PT_LOOSELY=""
pt_steer_loosely() {
  PT_LOOSELY=1
  PT_F_GAP_MS=1000
  PT_F_LAND_MS=500
}
