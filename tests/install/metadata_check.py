#!/usr/bin/env python3
"""The files that make the app a desktop app, checked as the desktop's own
tools read them: the launcher entry passes desktop-file-validate, the AppStream
metadata passes appstreamcli validate --no-net, the entry starts the program
the build installs and names an icon that is installed at every size, and every
committed icon image is the size its folder says and what its drawing renders
to now."""

import configparser
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from app_checks import check, finish  # noqa: E402

APP_ID = "com.ravix.wobbin"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def told(ok, text):
    """A tool's output, shown with a failed check only."""
    return "" if ok else ": " + text


def run(*argv):
    result = subprocess.run(list(argv), capture_output=True, text=True, timeout=120)
    return result.returncode, (result.stdout + result.stderr).strip()


def read_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    return entry


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
    colour_type = head[25]
    return width, height, colour_type


def differing_pixels(a, b):
    code, text = run("compare", "-metric", "AE", "-fuzz", "2%", a, b, "null:")
    found = re.match(r"[\d.e+]+", text)
    return float(found.group(0)) if code in (0, 1) and found else None


def check_entry(source, program_name):
    path = os.path.join(source, "data", APP_ID + ".desktop")
    code, text = run("desktop-file-validate", path)
    ok = code == 0 and not text
    check(ok, "desktop-file-validate passes the launcher entry without a remark" + told(ok, text))
    entry = read_entry(path)
    main = entry["Desktop Entry"]
    check(main.get("Exec", "").split()[0:1] == [program_name],
          "the entry starts the installed program %s (Exec=%s)" % (program_name, main.get("Exec")))
    check(main.get("Icon") == APP_ID, "the entry's icon is the one installed under the app id")
    for action in main.get("Actions", "").rstrip(";").split(";"):
        section = "Desktop Action " + action
        words = entry[section].get("Exec", "").split() if section in entry else []
        check(words[0:1] == [program_name] and len(words) == 2,
              "the action %s starts the program with one argument (%s)" % (action, " ".join(words)))


def check_metainfo(source):
    path = os.path.join(source, "data", APP_ID + ".metainfo.xml")
    code, text = run("appstreamcli", "validate", "--no-net", path)
    check(code == 0, "appstreamcli validate --no-net passes the metainfo" + told(code == 0, text))
    root = ET.parse(path).getroot()
    check(root.findtext("id") == APP_ID, "the metainfo's id is the app id")
    check(root.findtext("launchable[@type='desktop-id']") == APP_ID + ".desktop",
          "the metainfo launches the installed launcher entry")
    check(bool((root.findtext("screenshots/screenshot/caption") or "").strip()), "its screenshot has a caption")
    check(bool((root.findtext("project_license") or "").strip()), "it states the licence")


def check_icons(source):
    icons = os.path.join(source, "icons", "app")
    check(os.path.isfile(os.path.join(icons, APP_ID + ".svg")), "the scalable icon is there")
    with tempfile.TemporaryDirectory(prefix="quova-icons-") as fresh:
        code, text = run(os.path.join(icons, "render"), fresh)
        check(code == 0, "the icon drawings render" + told(code == 0, text))
        for size in SIZES:
            relative = os.path.join("hicolor", "%dx%d" % (size, size), "apps", APP_ID + ".png")
            committed = os.path.join(icons, relative)
            if not os.path.isfile(committed):
                check(False, "an icon of %d px is there" % size)
                continue
            check(png_size(committed) == (size, size, 6), "the %d px icon is a %d x %d RGBA image" % (size, size, size))
            difference = differing_pixels(committed, os.path.join(fresh, relative))
            check(difference == 0, "the %d px icon is what its drawing renders to now" % size +
                  told(difference == 0, "%s pixels differ; run icons/app/render after changing a drawing" % difference))


def main(source, program_name):
    check_entry(source, program_name)
    check_metainfo(source)
    check_icons(source)
    return finish()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), sys.argv[2]))
