#!/usr/bin/env python3
"""The xscreensaver description against the program: every command-line
argument xscreensaver's settings dialog can make of it (each slider value,
each check box on and off, each choice of a menu, a file field filled in,
quoted as the dialog quotes it and run through the shell as xscreensaver
runs hacks) is taken by the program, and each but the hack's own --root
changes what it will show; so are all of them together.
  description_test.py IMAGESAVER imagesaver.xml"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

program, description = sys.argv[1], sys.argv[2]


def quoted(value):
    """A value quoted as xscreensaver's settings dialog quotes it."""
    special = set("'#%&()*")
    needs = not value or any(c <= " " or c >= "\x7f" or c in special or c in '!"$' for c in value)
    if not needs:
        return value
    return '"' + "".join("\\" + c if c in '!"$' else c for c in value) + '"'


def slider_values(node):
    """Every value a slider or spin button can give, written as the dialog writes it."""
    texts = [node.get(k, "0") for k in ("low", "high", "default")]
    low, high, default = (float(t) for t in texts)
    if not any("." in t for t in texts):
        values = [str(v) for v in range(int(low), int(high) + 1)]
    else:
        steps = 20
        values = []
        for i in range(steps + 1):
            text = "%.4f" % (low + (high - low) * i / steps)
            text = text.rstrip("0").rstrip(".")
            values.append(text)
    default_text = str(int(default)) if not any("." in t for t in texts) else ("%.4f" % default).rstrip("0").rstrip(".")
    return values, default_text


work = tempfile.mkdtemp(prefix="imagesaver-description-")
failures = []
try:
    home = os.path.join(work, "home")
    pictures = os.path.join(home, "Pictures")
    chosen = os.path.join(work, "My Photos & Music")
    os.makedirs(pictures)
    os.makedirs(os.path.join(chosen, "Trip"))
    for folder, name in ((pictures, "home.jpg"), (chosen, "a.jpg"), (os.path.join(chosen, "Trip"), "b.png"),
                         (chosen, "song.mp3")):
        open(os.path.join(folder, name), "wb").close()
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)

    def run(args):
        command = "exec " + quoted(program) + " --dump-settings " + " ".join(args)
        return subprocess.run(["/bin/sh", "-c", command], env=env, capture_output=True, text=True)

    baseline = run([])
    if baseline.returncode != 0:
        sys.exit("the program does not run: " + baseline.stderr)

    # (argument, is it the hack's own, is it the value the dialog leaves out)
    produced = []
    root = ET.parse(description).getroot()
    for node in root.iter():
        if node.tag == "command":
            produced.append((node.get("arg"), True, False))
        elif node.tag in ("file", "string"):
            produced.append((node.get("arg").replace("%", quoted(chosen)), False, False))
        elif node.tag == "number":
            values, default = slider_values(node)
            for v in values:
                produced.append((node.get("arg").replace("%", quoted(v)), False, v == default))
        elif node.tag == "boolean":
            for key in ("arg-set", "arg-unset"):
                if node.get(key):
                    produced.append((node.get(key), False, False))
        elif node.tag == "option" and node.get("arg-set"):
            produced.append((node.get("arg-set"), False, False))
    if len(produced) < 10:
        failures.append("the description offers only %d arguments" % len(produced))

    for arg, own, default in produced:
        r = run([arg])
        if r.returncode != 0:
            failures.append("%s: exit code %d: %s" % (arg, r.returncode, r.stderr.strip()))
        elif not own and not default and r.stdout == baseline.stdout:
            failures.append("%s: changes nothing the program will show" % arg)

    # One of each, as a dialog with every field changed writes them.
    together = {}
    for arg, own, default in produced:
        together.setdefault(arg.split()[0], arg)
    r = run(list(together.values()))
    if r.returncode != 0:
        failures.append("all together: exit code %d: %s" % (r.returncode, r.stderr.strip()))
    print("%d arguments from %s taken one by one and together" % (len(produced), os.path.basename(description)))
finally:
    shutil.rmtree(work)

for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
