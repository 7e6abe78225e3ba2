# A note folded, unfolded, resized and reshaped and a board unfolded, resized
# and sent to another desktop keep their places on the X server and in the
# database through desktop switches: the real app under Xvfb + openbox, without
# a compositor and with xcompmgr; screenshots are left in test-artifacts/ of
# the build folder.
quova_gui_check_both_screens(places places_check.py)
