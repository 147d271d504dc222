"""Drives the program as a keyboard user would, with Orca listening, and checks what Orca said.

Run inside tests/orca/session.sh --orca LOG (which sets DISPLAY and the accessibility bus):
    python3 drive.py LOG PROGRAM COLLECTION_SOURCE

Each step presses keys with xdotool and waits, up to a few seconds, for the speech it should
bring, read from the SPEECH OUTPUT lines of Orca's debug log. At the end every count the
status panel showed must have been said exactly once. A step whose speech does not come fails
with the speech that was expected and the last lines Orca did say.
"""

import re
import shutil
import subprocess
import sys
import time

WAIT = 8.0


def titles_and_texts(source):
    records = []
    with open(source, encoding="utf-8") as lines:
        for line in lines:
            number, title, text = line.rstrip("\n").split("\t")
            records.append((title, text))
    return records


class Orca:
    def __init__(self, log):
        self.log = log
        self.seen = 0

    def spoken(self):
        with open(self.log, encoding="utf-8", errors="replace") as text:
            log = text.read()
        # An utterance runs from the quote after SPEECH OUTPUT: to the quote before the voice
        # ({...}, after a space for an echoed key, or after voice=NAME), over line breaks.
        return re.findall(r"SPEECH OUTPUT: '(.*?)'(?: voice=[^{\n]*)? ?\{", log, re.S)

    def said_since(self, start, matches):
        return any(matches(said) for said in self.spoken()[start:])

    def expect(self, what, matches):
        """Waits for a new utterance for which matches() holds; returns it."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            said = self.spoken()
            for index in range(self.seen, len(said)):
                if matches(said[index]):
                    self.seen = index + 1
                    return said[index]
            time.sleep(0.05)
        last = "\n  ".join(self.spoken()[-12:])
        sys.exit(f"orca check: Orca did not say {what}; its last words:\n  {last}")


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def paste(text):
    # CJK is typed as an input method would: through the clipboard, pasted with Ctrl+V.
    subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), check=True)
    key("ctrl+a", "ctrl+v")


def main():
    log, program, source = sys.argv[1:4]
    for tool, package in (("xdotool", "xdotool"), ("xclip", "xclip")):
        if not shutil.which(tool):
            sys.exit(f"orca check: {tool} is missing (Debian package {package})")
    records = titles_and_texts(source)
    titles = {title for title, _ in records}
    orca = Orca(log)
    app = subprocess.Popen([program])
    try:
        run(orca, records, titles)
    finally:
        # SIGTERM closes the window as its close box does: the program ends normally.
        app.terminate()
        status = app.wait(timeout=10)
    if status != 0:
        sys.exit(f"orca check: the program ended with status {status} after SIGTERM")


def run(orca, records, titles):
    notice = lambda text: (lambda said: said == f"notification {text}."
                           or said == f"notification {text}")
    counts = [f"共{len(records)}条信息"]
    orca.expect("the count at start-up", notice(counts[0]))

    # F6 order: the search box, the list (its current row by its title), the pane, round again.
    key("F6")
    orca.expect("the search box", lambda said: said.startswith("搜索关键词 text"))
    key("F6")
    table = f"table with {len(records)} rows 1 column"
    orca.expect("the list as a table of one column", lambda said: said.startswith(table))
    orca.expect("the current row's title", lambda said: said.rstrip(".") == records[0][0])
    key("Down")
    orca.expect("the title moved to", lambda said: said.rstrip(".") == records[1][0])
    # Qt's bridge holds a plain key until Orca has seen it, while a shortcut such as F6 acts at
    # once: Enter, which Orca does not answer with speech of the program's, is awaited as Orca
    # echoes it, and a moment more for the program to have it.
    key("Return")
    orca.expect("the Return key echoed", lambda said: said.strip() == "return")
    time.sleep(0.3)
    key("F6")
    heading = records[1][1].replace("<br>", "").replace("#", "").split("【")[-1][:8]
    orca.expect("the recipe shown in the pane",
                lambda said: said.startswith("notification ") and heading in said)
    orca.expect("the pane", lambda said: said.startswith("酒方内容 text"))
    # Orca says the table when the focus enters it, or only the row when it has just left it.
    in_list = lambda said: re.match(r"table with \d+ rows 1 column", said) or said.rstrip(".") in titles
    key("shift+F6")
    orca.expect("the list again (Shift+F6)", in_list)

    # Alt+1 … Alt+6: the six topics, each count said.
    before = orca.seen
    for number, topic in enumerate(["风湿", "跌打", "活血", "阳痿", "气血", "清热"], start=1):
        key(f"alt+{number}")
        said = orca.expect(f"the count of topic {topic} (Alt+{number})",
                           lambda said: said.startswith(f"notification 关于{topic}的信息,共搜索到"))
        counts.append(said[len("notification "):].rstrip("."))
    # The list had the focus: the first hit is said by its title.
    if not orca.said_since(before, lambda said: said.rstrip(".") in titles):
        sys.exit("orca check: no title was said when a topic opened its hits in the list")

    # A keyword typed in the search box and 搜索 reached by the keyboard.
    key("F6", "F6")
    orca.expect("the search box", lambda said: said.startswith("搜索关键词 text"))
    paste("黄芪")
    key("shift+Tab")
    orca.expect("the search button", lambda said: said.startswith("搜索 push button"))
    key("space")
    said = orca.expect("the search's count",
                       lambda said: said.startswith("notification 关于黄芪的信息,共搜索到"))
    counts.append(said[len("notification "):].rstrip("."))
    key("F6", "F6")
    orca.expect("the list of hits", in_list)
    key("Down")
    orca.expect("a hit's title", lambda said: said.rstrip(".") in titles)

    # No hit: the count of none, then the message.
    key("shift+F6")
    orca.expect("the search box", lambda said: said.startswith("搜索关键词 text"))
    paste("无此关键词")
    key("shift+Tab", "space")
    counts.append("关于无此关键词的信息,共搜索到0条")
    orca.expect("the count of no hit", notice(counts[-1]))
    orca.expect("the no-hit message", lambda said: "对不起没有找到相关信息！请重新输入关键词" in said)
    key("Return")
    orca.expect("the search button again once the message is closed",
                lambda said: said.startswith("搜索 push button"))

    spoken = orca.spoken()
    for count in counts:
        times = sum(1 for said in spoken if said.rstrip(".") == f"notification {count}")
        if times != 1:
            sys.exit(f"orca check: the count {count} was said {times} times, not once")
    print(f"orca check: Orca said {len(counts)} counts once each, the titles and the recipe")


if __name__ == "__main__":
    main()
