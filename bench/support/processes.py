"""A program's processes as /proc shows them: the program and everything it
started (the WebKit web and network processes), and the CPU time they used."""

import os


def process_table():
    """{pid: (parent pid, command name)} of every process running."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                text = f.read()
        except OSError:
            continue
        command = text[text.find("(") + 1:text.rfind(")")]
        fields = text.rsplit(")", 1)[-1].split()
        table[int(name)] = (int(fields[1]), command)
    return table


def process_tree(root_pid, table=None):
    """root_pid and every process under it, by the parents in `table` (read now when none is given)."""
    table = process_table() if table is None else table
    tree, grew = {root_pid}, True
    while grew:
        below = {pid for pid, (parent, _) in table.items() if parent in tree} - tree
        tree |= below
        grew = bool(below)
    return tree


def cpu_ticks(pid):
    """User + system CPU time of one process in clock ticks; None once it has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[-1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, ValueError, IndexError):
        return None
