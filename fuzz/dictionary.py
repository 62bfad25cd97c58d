#!/usr/bin/env python3
"""Prints the libFuzzer dictionary of one fuzz target.

Words are gathered from the code at the time of the run, so they follow it:
  json     JSON syntax and every member key the record readers ask for
  classid  class and function keys (and values) of classid.table
  topic    the words and levels of broker topics
A target gets the kinds listed for it in KINDS; one without any gets none.
Usage: dictionary.py ROOT TARGET
"""
import pathlib
import re
import sys

KINDS = {
    'document_sections': ['json', 'classid'],
    'history': ['json'],
    'jsondocument': ['json'],
    'kpz_loader': ['json', 'classid'],
    'lkiro_frames': ['json', 'classid', 'topic'],
    'zenkot_packet': ['json', 'classid'],
    'zlx_receive': ['topic', 'classid', 'json'],
}

# A call that reads a JSON member by its key.
READER = re.compile(r"\b(read[A-Z]\w*|jsonMember\w*|probe<[^>]*>)\s*\(")
KEY = re.compile(r'"([A-Za-z_][A-Za-z0-9_]{0,40})"')

JSON_SYNTAX = ['{', '}', '[', ']', ':', ',', '"', '\\"', '\\\\', '\\u0000', 'true', 'false', 'null',
               '-1', '0', '1e308', '-0.0', '4294967296', '9007199254740993', '"{00000000-0000-4000-8000-000000000001}"',
               '"2026-03-01T10:00:00.000"', '"#ff00ff"']

TOPIC_WORDS = ['/', '#', '+', '77', '12', '{6f1c2e7a-0d4b-4c55-9a39-2b1f0c4e8d11}']


def quoted(word):
    out = ''
    for byte in word.encode('utf-8'):
        ch = chr(byte)
        if ch in '"\\':
            out += '\\' + ch
        elif 32 <= byte < 127:
            out += ch
        else:
            out += '\\x%02X' % byte
    return '"' + out + '"'


def json_words(root):
    words = set(JSON_SYNTAX)
    # The areas that read records and packets; the settings and the interface read none.
    files = [path for area in ('app', 'bam', 'json', 'zenkot', 'synchronizer') for path in (root / 'sources' / area).rglob('*.cpp')]
    files += list((root / 'fuzz').rglob('*.cpp'))
    files += list((root / 'tests' / 'json').glob('samplerecords.*'))
    for path in files:
        for line in path.read_text(encoding='utf-8', errors='replace').splitlines():
            if READER.search(line):
                for key in KEY.findall(line):
                    words.add('"%s":' % key)
    return words


def classid_words(root):
    words = set()
    for line in (root / 'sources' / 'zenkot' / 'classid.table').read_text(encoding='utf-8').splitlines():
        m = re.fullmatch(r'(\w+) (\d+)(?:: (.*))?', line.strip())
        if not m:
            continue
        key, value = m.group(1), int(m.group(2))
        words.update([key, str(value)])
        for item in (m.group(3) or '').split(', ') if m.group(3) else []:
            fm = re.fullmatch(r'(\w+) (\d\d)', item)
            if fm:
                words.update([fm.group(1), '%s_%s' % (key, fm.group(1)), str(value + int(fm.group(2)))])
    return words


def topic_words(root):
    words = set(TOPIC_WORDS)
    header = (root / 'sources' / 'synchronizer' / 'zlxreceivepath.h').read_text(encoding='utf-8')
    for body in re.findall(r'enum class \w+ : int \{([^}]*)\}', header):
        words.update(name for name in re.findall(r'(\w+) =', body) if name != 'Unknown')
    source = (root / 'sources' / 'synchronizer' / 'zlxreceivepath.cpp').read_text(encoding='utf-8')
    words.update(re.findall(r'QLatin1String\("([^"]+)"\)', source))
    for text in re.findall(r'QStringLiteral\("([^"]*)"\)', source):
        words.update(level for level in text.split('/') if level and '%' not in level)
    return words


def main():
    root, target = pathlib.Path(sys.argv[1]), sys.argv[2]
    gather = {'json': json_words, 'classid': classid_words, 'topic': topic_words}
    words = set()
    for kind in KINDS.get(target, []):
        words |= gather[kind](root)
    for i, word in enumerate(sorted(words)):
        print('w%d=%s' % (i, quoted(word)))


if __name__ == '__main__':
    main()
