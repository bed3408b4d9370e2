#!/usr/bin/env python3
"""The bump of a program's version target in meson.build, wherever it stands.

    quorbel_bump.py <output> <Quorbel> <header>   bumps <header>
    quorbel_bump.py <output> --copy <header>      copies it, bumping nothing

Quorbel leaves its tmpfile.txt, which holds exactly the new header, in the
folder it runs in: this runs it in a folder of the output's own, so that the
bumps of several programs keep apart, then copies tmpfile.txt to the output.
A bump that fails leaves no output, so that the next build tries again
instead of taking the new header that was not installed. With --copy, the
output is the header as it stands, for a build folder that does not bump.
"""
import os
import shutil
import subprocess
import sys

output = os.path.abspath(sys.argv[1])
if sys.argv[2] == "--copy":
    shutil.copyfile(sys.argv[3], output)
    sys.exit(0)
folder = output + ".quorbel"
os.makedirs(folder, exist_ok=True)
status = subprocess.call(sys.argv[2:], cwd=folder)
if status != 0:
    if os.path.exists(output):
        os.remove(output)
    sys.exit(status)
shutil.copyfile(os.path.join(folder, "tmpfile.txt"), output)
