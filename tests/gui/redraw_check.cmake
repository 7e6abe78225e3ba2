# Note and dashboard windows show their pages whole again after a desktop
# switch, a closed menu and windows dragged across them, and a note is a flat,
# straight sheet where nothing composites: the real app under Xvfb + openbox,
# without a compositor and with xcompmgr; screenshots of every step are left in
# test-artifacts/ of the build folder.
quova_gui_check_both_screens(redraw redraw_check.py)
# Runs alone for now: on a busy machine a composited note window keeps showing
# frames older than its page for seconds (its toolbar after the pointer has
# left, its writing's old scroll) and can fall asleep with such a frame as its
# picture, so the looks this check compares differ by 1-24 % under load.
set_tests_properties(gui.redraw.composited PROPERTIES RUN_SERIAL TRUE)
