# Note and dashboard windows show their pages whole again after a desktop
# switch, a closed menu and windows dragged across them, and a note is a flat,
# straight sheet where nothing composites: the real app under Xvfb + openbox,
# without a compositor and with xcompmgr; screenshots of every step are left in
# test-artifacts/ of the build folder.
quova_gui_check_both_screens(redraw redraw_check.py)
