#!/usr/bin/env python3
"""The bump of meson.build's bump target, wherever that meson.build stands.

    quorbel_bump.py <output> <Quorbel> <header>   bumps <header>
    quorbel_bump.py <output> --copy <header>      copies it, bumping nothing

Meson runs every command at the top of the build folder, but Quorbel leaves
its tmpfile.txt, which is the target's output, in the folder it runs in: so
this runs it in the output's folder. A bump that fails leaves no output, so
that the next build tries again instead of taking the new header that was
not installed. With --copy, the output is the header as it stands, for a
build folder that does not bump.
"""
import os
import shutil
import subprocess
import sys

output = os.path.abspath(sys.argv[1])
if sys.argv[2] == "--copy":
    shutil.copyfile(sys.argv[3], output)
    sys.exit(0)
status = subprocess.call(sys.argv[2:], cwd=os.path.dirname(output))
if status != 0 and os.path.exists(output):
    os.remove(output)
sys.exit(status)
