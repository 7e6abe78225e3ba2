# Keys typed into a new note before its page has drawn (the welcome note on a
# first start, a duplicate) land in order where the click did, and the
# welcome page takes none of them: the real app under Xvfb + openbox, without
# a compositor and with xcompmgr; screenshots in test-artifacts/.
quova_gui_check_both_screens(first_keys first_keys_check.py)
