#!/usr/bin/env python3
"""Writes the skin files and their resource list from skins.table.

Usage: gen_skins.py TABLE OUTDIR
Writes OUTDIR/Classic/Skins/<Name>.qml for every section of the table and
OUTDIR/skins.qrc listing them. See the table's header for its format.
"""
import os
import re
import sys

COLOUR = re.compile(r'#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})')
NUMBER = re.compile(r'-?\d+(?:\.\d+)?')
PATH = re.compile(r'[A-Za-z]\w*(?:\.[A-Za-z]\w*)?')


def fail(where, text):
    sys.exit(f'{where}: {text}')


def value_text(where, value):
    """The QML text of a table value."""
    if value.startswith('='):
        path = value[1:].strip()
        if not PATH.fullmatch(path):
            fail(where, f'bad binding "{value}"')
        return path
    if value.startswith('gradient'):
        stops = value.split()[1:]
        if len(stops) != 2 or not all(COLOUR.fullmatch(s) for s in stops):
            fail(where, f'bad gradient "{value}"')
        return ('Gradient {\n'
                f'        GradientStop {{ position: 0; color: "{stops[0]}" }}\n'
                f'        GradientStop {{ position: 1; color: "{stops[1]}" }}\n'
                '    }')
    if COLOUR.fullmatch(value):
        return f'"{value}"'
    if NUMBER.fullmatch(value):
        return value
    fail(where, f'bad value "{value}"')


def parse(path):
    skins = []  # (name, base, [(kind, type, name, value, where)])
    names = set()
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        where = f'{path}:{number}'
        line = raw.strip()
        if not line or line.startswith('#'):
            continue
        section = re.fullmatch(r'\[(\w+)(?::\s*(\w+))?\]', line)
        if section:
            name, base = section.group(1), section.group(2)
            if name in names:
                fail(where, f'skin "{name}" twice')
            if base is not None and base not in names:
                fail(where, f'base "{base}" not defined above')
            names.add(name)
            skins.append((name, base, []))
            continue
        if not skins:
            fail(where, 'value before the first section')
        declared = re.fullmatch(r'property (\w+) (\w+) (.+)', line)
        if declared:
            skins[-1][2].append(('declare', declared.group(1), declared.group(2), declared.group(3), where))
            continue
        plain = re.fullmatch(r'(\S+) (.+)', line)
        if not plain or not PATH.fullmatch(plain.group(1)):
            fail(where, 'malformed line')
        skins[-1][2].append(('set', None, plain.group(1), plain.group(2), where))
    return skins


def write_skin(folder, name, base, entries):
    lines = [
        '// Generated from skins.table by gen_skins.py; edit the table, not this file.',
        'import QtQuick 2.15',
        'import Ferlo 1.0',
        '',
        (base or 'SkinSettings') + ' {',
    ]
    seen = set()
    for kind, qml_type, target, value, where in entries:
        if target in seen:
            fail(where, f'"{target}" set twice in "{name}"')
        seen.add(target)
        text = value_text(where, value)
        if kind == 'declare':
            lines.append(f'    property {qml_type} {target}: {text}')
        else:
            lines.append(f'    {target}: {text}')
    lines.append('}')
    with open(os.path.join(folder, name + '.qml'), 'w', encoding='utf-8', newline='\n') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    table, outdir = sys.argv[1], sys.argv[2]
    skins = parse(table)
    folder = os.path.join(outdir, 'Classic', 'Skins')
    os.makedirs(folder, exist_ok=True)
    for name, base, entries in skins:
        write_skin(folder, name, base, entries)
    files = '\n'.join(f'        <file>Classic/Skins/{name}.qml</file>' for name, _, _ in skins)
    with open(os.path.join(outdir, 'skins.qrc'), 'w', encoding='utf-8', newline='\n') as out:
        out.write('<RCC>\n    <qresource prefix="/">\n' + files + '\n    </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
