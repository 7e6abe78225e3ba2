# A board and the real pointer under Xvfb + openbox, without a compositor and
# with xcompmgr: a small pinned note picked up by its strip, the corner dragged
# with Shift to add room, the folded strip as wide as its name; screenshots in
# test-artifacts/board-pointer(-composited) of the build folder.
quova_gui_check_both_screens(board_pointer board_pointer_check.py)
