"""The driver's own reading of a game: the frame report's lines and the placing of recorded notes
on the song's time, held to small fixtures cut from real runs that it once misread. No game is
started."""
from game_driver import Frame, Timeline, check, main, parse_frame


def scenario_frame_lines(run):
    """A line of the frame report is taken as written, and a line read while the game rewrote it
    (the start of one frame's line, the end of the other's) is not taken at all."""
    whole = "frame %10d song %14.6f beat %9d menu 0 lead %5.1f clock %12.3f end %10d\n"
    new = whole % (758, 65.00198, 325, 102.3, 32860.345, 758)
    old = whole % (757, 64.87698, 324, 101.6, 32824.219, 757)
    cases = [
        (new, Frame(758, 65001.98, 325, False, 102.3, 32860.345)),
        (new[:40] + old[40:], None),    # the new frame's start, the old one's clock
        (old[:40] + new[40:], None),    # the old frame's start, the new one's clock
        (new[:-2] + old[-2:], None),    # torn in the last digit
        (new[:-1], None),               # not yet ended
    ]
    for line, frame in cases:
        got = parse_frame(line)
        if frame is None:
            check(got is None, "a torn line was taken: %r" % line)
        else:
            check(got and got.number == frame.number and abs(got.song - frame.song) < 1e-6 and
                  got.clock == frame.clock and got.lead == frame.lead, "%r read as %r" % (line, got))


# Frames of one run with the F key held (125 ms of song a frame) and a lead of 101.6 ms, in which
# frame 757 came 182 ms after 756: the drum step due early in it (beat 324) went out as soon as
# the frame sent it, stamped 32824 by the recording's rounding, a fifth of a millisecond before
# the frame's own clock.
STALL = [
    # number  song       beat  lead   clock
    (754,     64501.98,  322,  101.6, 32581.955),
    (755,     64626.98,  323,  101.6, 32612.507),
    (756,     64751.98,  323,  101.6, 32641.923),
    (757,     64876.98,  324,  101.6, 32824.219),
    (758,     65001.98,  325,  102.3, 32860.345),
    (759,     65126.98,  325,  102.3, 32888.814),
]
PHASE = 0.117   # the run's fitted grid


def timeline(rows):
    t = Timeline([Frame(n, song, beat, False, lead, clock) for n, song, beat, lead, clock in rows])
    t.phase = PHASE
    return t


def scenario_late_after_a_stall(run):
    """A drum step sent late by a frame longer than the lead is told apart from one off the
    grid, whichever side of its frame's clock the recording's rounding put it; without the
    stall, or with a frame around it unseen, the same note is off its beat."""
    without_stall = [(n, song, beat, lead, clock if n < 757 else clock - 140.0) for n, song, beat, lead, clock in STALL]
    unseen = [row for row in STALL if row[0] != 758]
    cases = [
        # frames          tick    late after a stall
        (STALL,           32824,  True),    # stamped just before the frame's clock
        (STALL,           32825,  True),    # just after it
        (without_stall,   32684,  False),   # the same moment in its step, in a frame of 42 ms
        (unseen,          32824,  False),   # the frame after it went unseen
    ]
    for rows, tick, late in cases:
        t = timeline(rows)
        off, _ = t.off_beat(tick, 324)
        if late:
            check(off == 0.0 and t.slips == 1, "tick %d: %+.1f ms off its beat, %d slips" % (tick, off, t.slips))
        else:
            check(abs(off) > 2 and t.slips == 0, "tick %d taken as late after a stall (%+.1f ms)" % (tick, off))


if __name__ == "__main__":
    main(globals())
