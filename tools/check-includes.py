#!/usr/bin/env python3
"""Fails when a file includes a header of a folder above its own.

The allowed directions are those of tools/include-layers.txt. Usage:
check-includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

UNCHECKED = {'tests', 'bench', '.git'}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(path):
    rank = {}
    for number, line in enumerate(path.read_text().splitlines()):
        line = line.split('#', 1)[0].split()
        for folder in line:
            rank[folder] = number
    return rank


def main(root):
    root = pathlib.Path(root)
    rank = read_layers(root / 'tools' / 'include-layers.txt')
    faults = []
    # A folder of sources left out of the layers would escape the check.
    for source in root.rglob('*'):
        if source.suffix not in ('.h', '.cpp'):
            continue
        folder = source.parent.relative_to(root).as_posix()
        if folder.split('/')[0] in UNCHECKED or folder.startswith('build'):
            continue
        if folder not in rank:
            faults.append(f'{folder}: sources in a folder that tools/include-layers.txt does not place')
            rank[folder] = -1  # told once
    for folder in sorted(f for f, r in rank.items() if r >= 0):
        for source in sorted((root / folder).glob('*')):
            if source.suffix not in ('.h', '.cpp'):
                continue
            text = source.read_text(encoding='utf-8')
            for header in INCLUDE.findall(text):
                if '/' not in header:
                    continue  # beside the file
                target = str(pathlib.PurePosixPath(header).parent)
                if target == folder:
                    continue
                if target not in rank:
                    faults.append(f'{source.relative_to(root)}: includes "{header}" of a folder outside the layers')
                elif rank[target] >= rank[folder]:
                    faults.append(f'{source.relative_to(root)}: includes "{header}": {target} is not below {folder}')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    sys.exit(main(sys.argv[1]))
