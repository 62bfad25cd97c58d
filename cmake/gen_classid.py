#!/usr/bin/env python3
"""Writes the ClassId enumeration header from classid.table.

A table line: "Key Value[: Fn F, Fn F, ...]"; the key of a function is
Key_Fn and its value Value + F. Declaration order is the table's order.
"""
import re
import sys


def parse(path):
    entries = []
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.strip()
        if not line or line.startswith('#'):
            continue
        m = re.fullmatch(r'(\w+) (\d+)(?:: (.*))?', line)
        if not m:
            sys.exit(f'{path}:{number}: malformed line')
        key, value = m.group(1), int(m.group(2))
        entries.append((key, value))
        for item in (m.group(3) or '').split(', ') if m.group(3) else []:
            fm = re.fullmatch(r'(\w+) (\d\d)', item)
            if not fm:
                sys.exit(f'{path}:{number}: malformed function "{item}"')
            entries.append((f'{key}_{fm.group(1)}', value + int(fm.group(2))))
    keys = [k for k, _ in entries]
    if len(set(keys)) != len(keys):
        sys.exit(f'{path}: duplicate keys')
    return entries


def main():
    table, output = sys.argv[1], sys.argv[2]
    entries = parse(table)
    lines = [
        '// Generated from classid.table by gen_classid.py; edit the table, not this file.',
        '#pragma once',
        '',
        '#include <QObject>',
        '',
        'namespace Quor::Ferlo::Zenkot {',
        '',
        '// Function-unit class identifiers: R*1000000 + G*10000 + K*100 + F.',
        'class ClassId',
        '{',
        '    Q_GADGET',
        '',
        'public:',
        '    enum Enum : int {',
    ]
    lines += [f'        {k} = {v},' for k, v in entries]
    lines += [
        '    };',
        '    Q_ENUM(Enum)',
        '',
        f'    static constexpr int keyCount = {len(entries)};',
        f'    static constexpr int valueCount = {len(set(v for _, v in entries))};',
        '};',
        '',
        '} // namespace Quor::Ferlo::Zenkot',
        '',
    ]
    text = '\n'.join(lines)
    try:
        if open(output, encoding='utf-8').read() == text:
            return
    except OSError:
        pass
    with open(output, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
