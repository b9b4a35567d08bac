#!/usr/bin/env bash
# Plays a game in a real X server (Xvfb) with xdotool and checks the screen and
# the exit code. Usage: window_test.sh SCENARIO PROGRAM_DIR XCLOSE
# Every wait polls with a generous bound, so a slow machine only makes it slower.
set -uo pipefail
scenario=$1 progdir=$2 xclose=$3
prog=${scenario%%_*}
asset=gfx; [ "$prog" = sleighdrop ] && asset=media

work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$scenario]: $*" >&2
  [ -f "$work/err" ] && sed 's/^/  game stderr: /' "$work/err" >&2
  if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then echo "  the X server has ended" >&2; fi
  [ -s "$work/xvfb.log" ] && tail -n 20 "$work/xvfb.log" | sed 's/^/  Xvfb: /' >&2
  exit 1
}
note() { echo "[$scenario] $*"; }

# Poll a command until it succeeds; bound in seconds.
wait_until() {
  local bound=$1; shift
  local end=$((SECONDS + bound))
  while [ $SECONDS -lt $end ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# A copy of the program folder, so a track cache never lands in the source or build tree.
cp "$progdir/$prog" "$work/" && cp -r "$progdir/$asset" "$work/" || fail "cannot copy the program"
[ "$scenario" = frostline_gl ] && touch "$work/USEGL"

# Each program run gets an X server of its own: a server that a GL client
# leaves in a bad state cannot fail the next run.
start_x() {
  stop_x
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}
# Waited for, so the next server never meets this one on its way out.
stop_x() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
}
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER

wid=""
start_game() {
  start_x
  (cd "$work" && exec "./$prog" >"$work/out" 2>"$work/err") &
  game_pid=$!
  # The display is ours alone, so any visible window with a class is the game's.
  find_window() {
    alive || fail "the program ended before its window appeared"
    wid=$(xdotool search --onlyvisible --classname '.' 2>/dev/null | head -n1); [ -n "$wid" ]
  }
  wait_until 180 find_window || fail "no window appeared"
  note "window $wid"
  # The games set no title: the window carries the program's file name.
  local names; names=$(xprop -id "$wid" WM_NAME _NET_WM_NAME 2>&1)
  grep -qx "WM_NAME([A-Z_0-9]*) = \"$prog\"" <<<"$names" &&
    grep -qx "_NET_WM_NAME([A-Z_0-9]*) = \"$prog\"" <<<"$names" ||
    fail "window title is not \"$prog\": $names"
}

alive() { kill -0 "$game_pid" 2>/dev/null; }
ended() { ! alive; }
code=""
exit_code() {  # waits for the game to end (bounded); its exit code goes to $code
  code=timeout
  wait_until 30 ended || return 0
  wait "$game_pid"; code=$?; game_pid=""
}

# Fraction of pixels in a window region (w h x y) that match an fx predicate.
region_frac() {
  local w=$1 h=$2 x=$3 y=$4 pred=$5
  import -silent -window "$wid" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop.png" 2>/dev/null || { echo 0; return; }
  convert "$work/crop.png" -fx "($pred)?1:0" -format '%[fx:mean]' info: 2>/dev/null || echo 0
}
frac_above() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a>b)}'; }

YELLOW='r>0.78&&g>0.78&&b<0.35'
GREY='abs(r-0.502)<0.03&&abs(g-0.502)<0.03&&abs(b-0.502)<0.03'
button_hovered() {  # the box around (400, row), under the pointer: opaque yellow
  xdotool mousemove --window "$wid" 400 "$1"
  frac_above "$(region_frac 24 4 388 $(($1 - 2)) "$YELLOW")" 0.3
}
no_button() { ! button_hovered "$1"; }
corner_grey() { frac_above "$(region_frac 40 20 700 560 "$GREY")" 0.9; }
not_corner_grey() { ! corner_grey; }
click() {  # held long enough to be seen by a 16 ms poll
  xdotool mousemove --window "$wid" "$1" "$2" mousedown 1; sleep 0.3; xdotool mouseup 1
}
grab() { import -silent -window "$wid" "$1" 2>/dev/null; }
differs() {  # two grabs differ in more than N pixels
  local n; n=$(compare -metric AE -fuzz 4% "$1" "$2" null: 2>&1 | awk '{print int($1)}')
  [ "${n:-0}" -gt "$3" ]
}

frostline_play() {
  start_game
  wait_until 60 button_hovered 300 || fail "start menu: no first button at row 300"
  wait_until 30 button_hovered 400 || fail "start menu: no second button at row 400"
  xdotool mousemove --window "$wid" 700 560
  wait_until 30 corner_grey || fail "a fresh start menu should show the grey clear colour"
  note "start menu ok"

  click 400 300
  wait_until 60 not_corner_grey || fail "Spielen did not show level 1"
  xdotool mousemove --window "$wid" 700 560
  grab "$work/a.png"
  xdotool keydown Right; sleep 2; grab "$work/b.png"; xdotool keyup Right
  differs "$work/a.png" "$work/b.png" 2000 || fail "holding Right did not move the view"
  note "playing ok"

  xdotool key Escape
  wait_until 30 button_hovered 300 || fail "Escape did not open the in-game menu"
  import -silent -window "$wid" -crop 140x20+200+100 +repage "$work/title1.png"
  click 400 300
  wait_until 30 no_button 300 || fail "Weiter did not resume the game"
  note "in-game menu and Weiter ok"

  xdotool key Escape
  wait_until 30 button_hovered 300 || fail "Escape did not open the in-game menu again"
  click 400 400
  title_changed() {
    import -silent -window "$wid" -crop 140x20+200+100 +repage "$work/title2.png"
    differs "$work/title1.png" "$work/title2.png" 15
  }
  wait_until 30 title_changed || fail "Startmenue did not lead to the start menu"
  alive || fail "the program ended on Startmenue"
  note "back in the start menu"

  click 400 400
  exit_code
  [ "$code" = 0 ] || fail "Beenden: exit code $code, want 0"
  note "Beenden ok"
}

frostline_close() {
  start_game
  wait_until 60 button_hovered 300 || fail "start menu did not show"
  xdotool mousemove --window "$wid" 700 560
  wait_until 30 corner_grey || fail "start menu not grey"
  "$xclose" "$wid"
  wait_until 60 not_corner_grey || fail "closing the window in the start menu did not start a game"
  sleep 1
  alive || fail "closing the window ended the program"
  note "close request in the start menu starts a game"
  xdotool key Escape
  wait_until 30 button_hovered 300 || fail "no in-game menu"
  click 400 400
  # In the start menu now; Beenden ends the program.
  gone=""
  for _ in 1 2 3 4 5; do
    sleep 1; click 400 400
    if wait_until 10 ended; then gone=1; break; fi
  done
  [ -n "$gone" ] || fail "Beenden did not end the program"
  exit_code; [ "$code" = 0 ] || fail "exit code $code, want 0"
}

rss_kb() { awk '/^VmRSS/{print $2}' "/proc/$game_pid/status" 2>/dev/null || echo 0; }

# No level folder: "Spielen" opens the won menu, whose "Neustart" fires on the
# held button in its first frame and runs a new game, which opens the won menu
# again, for as long as the button is held. Nothing may pile up meanwhile.
frostline_held() {
  rm -rf "$work/gfx"/track*
  start_game
  wait_until 60 button_hovered 300 || fail "start menu did not show"
  xdotool mousemove --window "$wid" 400 300 mousedown 1
  sleep 1
  alive || fail "the program ended while the button was held"
  local before after
  before=$(rss_kb); sleep 4; after=$(rss_kb)
  xdotool mouseup 1
  note "resident memory while held: ${before} kB after 1 s, ${after} kB after 5 s"
  # Unbounded, the queued draws grew by about 90 MB a second. A GL driver may
  # still take its own working memory once (llvmpipe about 37 MB) and then stays
  # flat. The sanitizers hold freed memory back on purpose: only the plain
  # build tells whether the program's own memory stays flat.
  if [ -z "${ASAN_OPTIONS:-}" ]; then
    [ $((after - before)) -lt 65536 ] || fail "memory grew by $((after - before)) kB in 4 s of holding"
  fi
  wait_until 10 button_hovered 400 || fail "after the release the won menu did not show its second button"
  click 400 400
  wait_until 5 ended || fail "Beenden did not end the program at once after the release"
  exit_code; [ "$code" = 0 ] || fail "exit code $code, want 0"
}

hud_shown() { frac_above "$(region_frac 120 30 10 10 'r>0.85&&g>0.85&&b>0.85')" 0.03; }
# Below the sleigh and above every house (their tops are at y 250 or lower):
# strongly coloured pixels that are not the yellow of the welcome lines.
PRESENT='max(r,max(g,b))-min(r,min(g,b))>0.45&&!(r>0.7&&g>0.7)'
present_below_sleigh() { frac_above "$(region_frac 60 105 425 140 "$PRESENT")" 0.06; }

sleighdrop_keys() {
  start_game
  wait_until 60 hud_shown || fail "no score and clock text at the top left"
  note "heads-up text ok"
  frac_above "$(region_frac 60 105 425 140 "$PRESENT")" 0.03 \
    && fail "the area below the sleigh is already busy before Space"
  # A present crosses this band in about a second; a slow machine may miss one
  # between two grabs, so each round drops another.
  dropped=""
  for _ in $(seq 1 20); do
    xdotool key space
    if wait_until 1 present_below_sleigh; then dropped=1; break; fi
  done
  [ -n "$dropped" ] || fail "Space dropped no present below the drop point"
  note "present dropped"
  xdotool keydown Escape
  exit_code; xdotool keyup Escape 2>/dev/null
  [ "$code" = 0 ] || fail "Escape: exit code $code, want 0"
}

sleighdrop_close() {
  start_game
  wait_until 60 hud_shown || fail "no heads-up text"
  "$xclose" "$wid"
  exit_code
  [ "$code" = 0 ] || fail "close: exit code $code, want 0"
}

# Without a reachable display the program must say so and end, not run unseen.
no_display() {
  (cd "$work" && DISPLAY=":unreachable" exec "./$prog" >"$work/out" 2>"$work/err") &
  game_pid=$!
  exit_code
  [ "$code" != timeout ] || fail "without a display the program kept running"
  [ "$code" != 0 ] || fail "without a display the program ended with 0"
  grep -q "no display" "$work/err" || fail "without a display the program did not say so"
}

case "$scenario" in
  frostline|frostline_gl) frostline_play; frostline_close ;;
  frostline_held) frostline_held ;;
  sleighdrop_keys) sleighdrop_keys ;;
  sleighdrop_close) sleighdrop_close ;;
  frostline_nodisplay|sleighdrop_nodisplay) no_display ;;
  *) fail "unknown scenario" ;;
esac
echo "PASS [$scenario]"
