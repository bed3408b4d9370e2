#!/usr/bin/env python3
"""The bump of a program's version target in meson.build, wherever it stands.

    quorbel_bump.py <output> --counter source <Quorbel> <header>
        bumps <header>, and writes the new header to <output>
    quorbel_bump.py <output> --counter build <Quorbel> <header>
        bumps a count in the build folder, made from <header> where there is
        none or where <header>'s version is a new one, and writes it to
        <output>; <header> stays as it is
    quorbel_bump.py <output> --give <number> <Quorbel> <header>
        writes <header>'s version with the build number given to <output>,
        bumping nothing
    quorbel_bump.py <output> --copy <header>
        copies <header> to <output>, bumping nothing

Quorbel leaves its tmpfile.txt, which holds exactly the new header, in the
folder it runs in: this runs it in a folder of the output's own, so that the
bumps of several programs keep apart, then copies tmpfile.txt to the output.
A bump that fails leaves no output, so that the next build tries again
instead of taking the new header that was not installed. A given number is
written by Quorbel itself, from a first line with the number before it.
"""
import os
import re
import shutil
import subprocess
import sys


def fields(path):
    """The first three fields of the header's version, as Quorbel reads them."""
    with open(path, "rb") as header:
        first = header.readline().split(b"\n")[0].split(b"\0")[0]
    tokens = [token for token in re.split(rb"[, ]+", first) if token]
    return b",".join(tokens[2:5]) if len(tokens) >= 6 else None


def run(quorbel, header, folder, output):
    status = subprocess.call([quorbel, header], cwd=folder)
    if status != 0:
        if os.path.exists(output):
            os.remove(output)
        sys.exit(status)
    shutil.copyfile(os.path.join(folder, "tmpfile.txt"), output)


output = os.path.abspath(sys.argv[1])
mode = sys.argv[2]
if mode == "--copy":
    shutil.copyfile(sys.argv[3], output)
    sys.exit(0)
folder = output + ".quorbel"
os.makedirs(folder, exist_ok=True)
quorbel, header = sys.argv[4], sys.argv[5]
if mode == "--give":
    number = sys.argv[3]
    if not re.fullmatch(r"[0-9]+", number) or int(number) > 2147483647:
        sys.exit("build_number is %s, which is no build number: give digits alone, "
                 "from 0 to 2147483647" % number)
    given = os.path.join(folder, "given.h")
    with open(given, "wb") as seed:
        seed.write(b"#define FILEVER        %s,%d\n" % (fields(header), int(number) - 1))
    run(quorbel, given, folder, output)
elif sys.argv[3] == "build":
    count = os.path.join(folder, "count.h")
    if not os.path.exists(count) or fields(count) != fields(header):
        shutil.copyfile(header, count)
    run(quorbel, count, folder, output)
else:
    run(quorbel, header, folder, output)
