#!/usr/bin/python3
"""Times the web page in a real headless Chromium as a user waits: a 16 MiB
text pasted, 加密, 解密 and 复制 (of the kept-aside text), each from the input
(the event's own time stamp) until the page has painted the result and runs
a task again; the longest main-thread task during each (Long Tasks API, which
reports tasks of 50 ms and more), and the peak memory of the page's renderer
process (its high-water mark of resident memory, worker and WebAssembly
included) above its memory at rest after loading, and that process's
whole peak. A fresh browser for each run.

Usage: bench/web/measure.py [PAGE]   (default build/web/textcrypt.html)
  WEB_BENCH_MIB   text size in MiB (16)
  WEB_BENCH_RUNS  fresh browsers per text; the table shows medians (3)
"""
import os
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else f"{ROOT}/build/web/textcrypt.html")
MIB = int(os.environ.get("WEB_BENCH_MIB", "16"))
RUNS = int(os.environ.get("WEB_BENCH_RUNS", "3"))
AT_REST = {}  # each renderer's resident memory at rest, in MiB

# Made in the page, so that the driver does not carry 16 MiB.
TEXTS = {
    "prose": """
        const line = '他说：“明天的会议改到下午三点，地点不变。”Meeting at 3 pm, room 401; 价格 €5。\\n';
        const pieces = [];
        let bytes = 0;
        const size = new TextEncoder().encode(line).length;
        while (bytes + size <= arguments[0]) { pieces.push(line); bytes += size; }
        pieces.push('x'.repeat(arguments[0] - bytes));
        return pieces.join('');""",
    "one line": """
        const chunk = 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ价格€';
        const size = new TextEncoder().encode(chunk).length;
        let text = chunk.repeat(Math.floor(arguments[0] / size));
        return text + 'x'.repeat(arguments[0] - new TextEncoder().encode(text).length);""",
}

# Watches long tasks and tells when the page answers again after an input.
INSTRUMENT = """
window.longTasks = [];
new PerformanceObserver(list => { for (const e of list.getEntries()) window.longTasks.push(e); })
  .observe({type: 'longtask', buffered: true});
window.answered = null;
window.afterAnswer = () => requestAnimationFrame(() => setTimeout(() => { window.answered = performance.now(); }, 0));
window.inputAt = null;
for (const type of ['paste', 'click']) {
  document.addEventListener(type, e => { window.inputAt = e.timeStamp; window.answered = null; }, true);
}
"""


def make_driver():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1000,800", "--no-first-run", "--renderer-process-limit=1",
                     "--disable-background-networking", "--disable-extensions"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(120)
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    return driver


def renderers():
    out = subprocess.run(["ps", "-eo", "pid,args"], capture_output=True, text=True).stdout
    return [line.split(None, 1)[0] for line in out.splitlines()[1:]
            if "chromium" in line and "--type=renderer" in line]


def status_mib(pid, field):
    for line in open(f"/proc/{pid}/status").read().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    return 0


def reset_peaks():
    """Starts each renderer's high-water mark afresh; returns their memory now."""
    at_rest = {}
    for pid in renderers():
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        at_rest[pid] = status_mib(pid, "VmRSS")
    return at_rest


def peak_above_rest(at_rest):
    """The page's renderer is the one that grew: its peak above its memory at
    rest, and its whole peak; the marks start afresh for the next step."""
    peak = max((status_mib(pid, "VmHWM") - rss, status_mib(pid, "VmHWM"))
               for pid, rss in at_rest.items())
    for pid in at_rest:
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
    return peak


def wait(driver, script, seconds=120):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = driver.execute_script(script)
        if value is not None and value is not False:
            return value
        time.sleep(0.01)
    raise TimeoutError(script)


def step(driver, act, done_script):
    """Runs act(); waits until done_script holds, then until the page answers
    again. Returns (seconds, longest main-thread task in ms)."""
    driver.execute_script("window.inputAt = null; window.answered = null;")
    act()
    wait(driver, f"return window.inputAt !== null && ({done_script})")
    driver.execute_script("window.afterAnswer()")
    answered = wait(driver, "return window.answered")
    start = driver.execute_script("return window.inputAt")
    longest = driver.execute_script(
        "return Math.max(0, ...window.longTasks.filter(t => t.startTime + t.duration >= arguments[0])"
        ".map(t => t.duration))", start)
    return (answered - start) / 1000, longest, peak_above_rest(AT_REST)[0]


def one_run(name):
    driver = make_driver()
    try:
        driver.get("file://" + PAGE)
        wait(driver, "return document.readyState === 'complete'")
        driver.execute_script(INSTRUMENT)
        driver.execute_script("window.bigText = (() => {" + TEXTS[name] + "})()", MIB << 20)
        driver.execute_async_script(
            "navigator.clipboard.writeText(window.bigText).then(arguments[arguments.length - 1])")
        driver.execute_script("document.getElementById('编辑框3').value = '密钥';"
                              "window.bigText = null;")
        # The page at rest, without the text this script made.
        driver.execute_cdp_cmd("HeapProfiler.enable", {})
        driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        time.sleep(0.5)
        global AT_REST
        AT_REST = reset_peaks()
        box = driver.find_element(By.ID, "编辑框1")
        box.click()
        rows = {}
        rows["paste"] = step(
            driver, lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys("v")
            .key_up(Keys.CONTROL).perform(),
            "document.getElementById('编辑框1').readOnly")
        busy = "document.getElementById('窗口').getAttribute('aria-busy') === 'false'"
        rows["加密"] = step(driver, lambda: driver.find_element(By.ID, "按钮1").click(),
                          busy + " && document.getElementById('编辑框2').readOnly")
        driver.execute_script("document.getElementById('按钮3').click()")
        rows["解密"] = step(driver, lambda: driver.find_element(By.ID, "按钮2").click(),
                          busy + " && document.getElementById('编辑框1').readOnly")
        driver.execute_script("""
            window.copied = false;
            for (const name of ['write', 'writeText']) {
              const original = navigator.clipboard[name].bind(navigator.clipboard);
              navigator.clipboard[name] = x => original(x).then(r => { window.copied = true; return r; });
            }""")
        rows["复制"] = step(driver, lambda: driver.find_element(By.ID, "复制1").click(),
                          "window.copied")
        check = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.clipboard.readText().then(t => done(new TextEncoder().encode(t).length));""")
        if check != MIB << 20:
            raise SystemExit(f"{name}: 复制 gave {check} bytes, not {MIB << 20}")
        rows["peak"] = max(rows[s][2] for s in ("paste", "加密", "解密", "复制"))
        rows["peak total"] = rows["peak"] + max(AT_REST.values())
        return rows
    finally:
        driver.quit()


def main():
    print(f"{MIB} MiB, {RUNS} fresh browsers each, {os.cpu_count()} cores, "
          f"load {open('/proc/loadavg').read().split()[0]}", file=sys.stderr)
    print(f"| {MIB} MiB text | paste | 加密 | 解密 | 复制 | longest main-thread task "
          "| peak memory above rest (whole renderer) |")
    print("|---|---|---|---|---|---|---|")
    for name in TEXTS:
        runs = [one_run(name) for _ in range(RUNS)]
        cells = []
        longest = 0
        for column in ("paste", "加密", "解密", "复制"):
            cells.append(f"{statistics.median(r[column][0] for r in runs):.2f} s")
            longest = max(longest, max(r[column][1] for r in runs))
        peak = statistics.median(r["peak"] for r in runs)
        total = statistics.median(r["peak total"] for r in runs)
        longest_cell = f"{longest:.0f} ms" if longest else "< 50 ms (none reported)"
        print(f"| {name} | " + " | ".join(cells) + f" | {longest_cell} | {peak:.0f} MiB ({total:.0f} MiB) |", flush=True)
        for r in runs:
            print("   ", {k: (tuple(round(x, 3) for x in v) if isinstance(v, tuple) else round(v))
                          for k, v in r.items()}, file=sys.stderr)


if __name__ == "__main__":
    main()
