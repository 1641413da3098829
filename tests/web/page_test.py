#!/usr/bin/python3
"""The built page in a real headless Chromium, opened from file:// and from a
loopback HTTP server: its ciphertexts against textcrypt-cli's, byte for byte,
its decoding of defective ciphertexts, its message boxes, its tab order, a
big paste, the policy that forbids connections, and its fit at 360 px.

Usage: page_test.py PAGE CLI SOURCE_DIR ARTEFACT_DIR
"""
import functools
import hashlib
import http.server
import re
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PAGE, CLI, SOURCE, ARTEFACTS = sys.argv[1:5]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


# The texts as the C++ sources hold them: adjacent string literals.
def cxx_string(path, name):
    source = open(f"{SOURCE}/{path}", encoding="utf-8").read()
    match = re.search(rf"{name}\s*=\s*((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;", source)
    literals = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", match.group(1))
    return "".join(literals).replace("\\r", "\r").replace("\\n", "\n")


KEY_MISSING_TITLE = cxx_string("cipher/text_cipher.h", "kKeyMissingTitle")
KEY_MISSING_MESSAGE = cxx_string("cipher/text_cipher.h", "kKeyMissingMessage")
USAGE_TITLE = cxx_string("ui/window/usage_text.h", "kUsageTitle")
USAGE_TEXT = cxx_string("ui/window/usage_text.h", "UsageText")


def cli(operation, text, key):
    with tempfile.NamedTemporaryFile() as key_file:
        key_file.write(key.encode())
        key_file.flush()
        result = subprocess.run([CLI, operation, "--key-file", key_file.name],
                                input=text.encode(), capture_output=True, check=True,
                                env={"LC_ALL": "C.UTF-8"})
    out = result.stdout.decode()
    return out[:-1] if operation == "encrypt" else out


TEXTS = [
    ("empty text", ""),
    ("one byte", "a"),
    ("two bytes", "ab"),
    ("euro sign", "€"),
    ("price", "价格：€5"),
    ("CR LF", "第一行\r\n第二行\r\n"),
    ("lone LF", "第一行\n第二行"),
    ("emoji", "好😀👍🏽"),
    ("rare CJK outside code page 936", "𠀀𪚥䶮"),
    ("mixed prose", "Tarnevok 特制文本加密工具：RC4 + Base64。\n"),
    # Written as code page 936's two bytes; they come back as GB18030 reads
    # those bytes (U+E815 as ⺁ U+2E81).
    ("private use", "\ue815\ue7c7\ue863 私用"),
]
COMES_BACK_OTHERWISE = {"private use"}
KEYS = [("one space", " "), ("Chinese", "密钥"), ("300 bytes", "钥匙k" * 42 + "abcdef")]
assert len(KEYS[2][1].encode()) == 300


def make_driver(width=1000, height=800):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-default-apps"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    return driver


def wait_until(driver, script, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.02)
    raise TimeoutError(script)


def settle(driver):
    wait_until(driver, "return document.getElementById('窗口').getAttribute('aria-busy') === 'false'")


def click(driver, element_id):
    driver.execute_script("document.getElementById(arguments[0]).click()", element_id)


def run(driver, operation, source_text, key):
    """Fills the box and the key, clicks 加密 or 解密, waits, returns the other box."""
    source, target, button = (("编辑框1", "编辑框2", "按钮1") if operation == "encrypt"
                              else ("编辑框2", "编辑框1", "按钮2"))
    driver.execute_script(
        "document.getElementById(arguments[0]).value = arguments[1];"
        "document.getElementById('编辑框3').value = arguments[2];"
        "document.getElementById(arguments[3]).value = '\\u0001unchanged';",
        source, source_text, key, target)
    click(driver, button)
    time.sleep(0.01)
    settle(driver)
    return driver.execute_script("return document.getElementById(arguments[0]).value", target)


def dialog_state(driver):
    return driver.execute_script("""
        const d = document.getElementById('消息框');
        return {open: d.open, modal: d.matches(':modal'),
                title: document.getElementById('消息标题').textContent,
                text: document.getElementById('消息内容').textContent,
                focus: document.activeElement.id,
                buttons: [...d.querySelectorAll('button')].map(b => b.textContent)};""")


def check_cipher_tables(driver, where):
    for text_name, text in TEXTS:
        for key_name, key in KEYS:
            case = f"{where}: {text_name} under the key {key_name}"
            expected = cli("encrypt", text, key)
            got = run(driver, "encrypt", text, key)
            check(got == expected, f"{case}: page gives {got!r}, textcrypt-cli {expected!r}")
            back = run(driver, "decrypt", got, key)
            expected_back = cli("decrypt", expected, key)
            same = text_name in COMES_BACK_OTHERWISE or back == text.replace("\r\n", "\n")
            check(back == expected_back and same,
                  f"{case}: decrypts to {back!r}, textcrypt-cli to {expected_back!r}")


def defective(ciphertext):
    return [
        ("spaces", " ".join(ciphertext[i:i + 3] for i in range(0, len(ciphertext), 3))),
        ("CR LF every 8", "\r\n".join(ciphertext[i:i + 8] for i in range(0, len(ciphertext), 8))),
        ("lone LFs", "\n" + ciphertext.replace("A", "A\n")),
        ("stray characters", "!" + ciphertext[:5] + "中#" + ciphertext[5:] + "~"),
        ("no padding", ciphertext.rstrip("=")),
        ("a truncated group", ciphertext.rstrip("=")[:-1]),
        ("two truncated groups", ciphertext[:-6]),
        ("padding in the middle", ciphertext[:8] + "==" + ciphertext[8:]),
        ("URL-safe alphabet", ciphertext.replace("+", "-").replace("/", "_")),
        ("not Base64 at all", "你好，世界！"),
    ]


def check_defects(driver):
    key = "密钥"
    ciphertext = cli("encrypt", "价格：€5，共 12 行。\n第二行 text", key)
    for name, broken in defective(ciphertext):
        expected = cli("decrypt", broken, key)
        got = run(driver, "decrypt", broken, key)
        check(got == expected, f"defective ciphertext, {name}: page {got!r}, textcrypt-cli {expected!r}")


def check_dialogs(driver):
    driver.execute_script("document.getElementById('编辑框1').value = 'x';"
                          "document.getElementById('编辑框2').value = 'keep';")
    for button in ("按钮1", "按钮2"):
        driver.execute_script("document.getElementById('编辑框3').value = '';")
        driver.find_element(By.ID, button).click()
        wait_until(driver, "return document.getElementById('消息框').open")
        state = dialog_state(driver)
        check(state["modal"], f"KeyMissing from {button}: the box is not modal")
        check(state["title"] == KEY_MISSING_TITLE, f"KeyMissing title: {state['title']!r}")
        check(state["text"] == KEY_MISSING_MESSAGE, f"KeyMissing text: {state['text']!r}")
        check(state["buttons"] == ["确定"], f"KeyMissing buttons: {state['buttons']}")
        check(state["focus"] == "确定", f"KeyMissing: focus on {state['focus']!r}")
        # While it is open the window takes no input.
        hit = driver.execute_script(
            "const r = document.getElementById('按钮5').getBoundingClientRect();"
            "return document.elementFromPoint(r.x + 2, r.y + 2)?.closest('dialog,main')?.tagName;")
        check(hit != "MAIN", "a control of the window takes a click under the box")
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        wait_until(driver, "return !document.getElementById('消息框').open")
        focus = driver.execute_script("return document.activeElement.id")
        check(focus == button, f"after the box the focus is on {focus!r}, not {button}")
    boxes = driver.execute_script("return ['编辑框1','编辑框2'].map(i => document.getElementById(i).value)")
    check(boxes == ["x", "keep"], f"KeyMissing changed the boxes: {boxes}")
    # A key of NULs alone is no key, as in the window.
    driver.execute_script("document.getElementById('编辑框3').value = '\\u0000';")
    click(driver, "按钮1")
    wait_until(driver, "return document.getElementById('消息框').open")
    check(dialog_state(driver)["title"] == KEY_MISSING_TITLE, "a key of one NUL is not KeyMissing")
    click(driver, "确定")
    driver.find_element(By.ID, "按钮5").click()
    wait_until(driver, "return document.getElementById('消息框').open")
    state = dialog_state(driver)
    check(state["title"] == USAGE_TITLE, f"help title: {state['title']!r}")
    check(state["text"] == USAGE_TEXT.replace("\r\n", "\n"), f"help text: {state['text']!r}")
    check(state["modal"] and state["buttons"] == ["确定"], f"help box: {state}")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    wait_until(driver, "return !document.getElementById('消息框').open")


def check_queue_and_files(driver):
    # A click while an operation runs waits its turn and reads the boxes then:
    # 解密 right after 加密 decrypts the new ciphertext.
    text = "排队的第二次点击\n" * 2000
    driver.execute_script(
        "document.getElementById('编辑框1').value = arguments[0];"
        "document.getElementById('编辑框2').value = '';"
        "document.getElementById('编辑框3').value = '钥';"
        "document.getElementById('按钮1').click(); document.getElementById('按钮2').click();"
        "document.getElementById('编辑框1').value = 'overwritten by 解密';", text)
    settle(driver)
    boxes = driver.execute_script("return ['编辑框1','编辑框2'].map(i => document.getElementById(i).value)")
    check(boxes == [cli("decrypt", cli("encrypt", text, "钥"), "钥"), cli("encrypt", text, "钥")],
          "加密 then 解密 clicked at once: the second click was lost or ran too early")
    # 打开…: the text box reads UTF-8 without its byte-order mark; the
    # ciphertext box takes the file as it is.
    with tempfile.TemporaryDirectory() as folder:
        plain_file = f"{folder}/文本.txt"
        open(plain_file, "wb").write("\ufeff第一行\r\n价格：€5\n".encode())
        cipher_file = f"{folder}/密文.txt"
        ciphertext = cli("encrypt", "打开的文件", "钥")
        open(cipher_file, "w").write(ciphertext[:10] + "\r\n" + ciphertext[10:] + "\n")
        driver.find_element(By.ID, "文件1").send_keys(plain_file)
        wait_until(driver, "return document.getElementById('编辑框1').value.startsWith('第一行')")
        value = driver.execute_script("return document.getElementById('编辑框1').value")
        check(value == "第一行\n价格：€5\n", f"打开… in the text box gives {value!r}")
        driver.find_element(By.ID, "文件2").send_keys(cipher_file)
        wait_until(driver, "return document.getElementById('编辑框2').value.length > 0")
        click(driver, "按钮2")
        time.sleep(0.01)
        settle(driver)
        value = driver.execute_script("return document.getElementById('编辑框1').value")
        check(value == "打开的文件", f"打开… of a wrapped ciphertext, then 解密, gives {value!r}")
    # A file dropped on a box: a small one is its text, a big one is kept aside.
    for size, want in ((12, "small"), (6 << 20, "big")):
        state = driver.execute_async_script("""
            const [size, done] = [arguments[0], arguments[arguments.length - 1]];
            const box = document.getElementById('编辑框1');
            document.getElementById('按钮3').click();
            const transfer = new DataTransfer();
            transfer.items.add(new File(['拖'.repeat(size / 3)], '拖放.txt', {type: 'text/plain'}));
            box.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            box.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            const poll = () => box.value ? done([box.readOnly, box.value.length]) : setTimeout(poll, 20);
            poll();""", size)
        ok = state == [False, size // 3] if want == "small" else state[0] and state[1] < 5000
        check(ok, f"a {want} file dropped on the text box gives {state}")


WINDOW_TAB_ORDER = ["编辑框1", "编辑框2", "按钮1", "按钮2", "编辑框3", "按钮3", "按钮4", "按钮5"]


def check_tab_order(driver):
    driver.execute_script("document.getElementById('编辑框1').focus()")
    seen = ["编辑框1"]
    for _ in range(len(WINDOW_TAB_ORDER) - 1):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        seen.append(driver.execute_script("return document.activeElement.id"))
    check(seen == WINDOW_TAB_ORDER, f"Tab order {seen}")
    back = []
    for _ in range(len(WINDOW_TAB_ORDER) - 1):
        ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        back.append(driver.execute_script("return document.activeElement.id"))
    check(back == WINDOW_TAB_ORDER[-2::-1], f"Shift+Tab order {back}")
    # Tab never types into a box.
    check(driver.execute_script("return !document.getElementById('编辑框1').value.includes('\\t')"),
          "Tab typed a tab character")
    labels = driver.execute_script(
        "return ['编辑框1','编辑框2','编辑框3'].map(i => document.getElementById(i).labels[0]?.id)")
    check(labels == ["标签2", "标签1", "标签3"], f"labels of the boxes: {labels}")


def check_big_paste(driver):
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    big = driver.execute_script("""
        const line = '大文本 big text 0123456789 价格：€5\\n';
        const text = line.repeat(Math.ceil(2 * 1024 * 1024 / 48)).slice(0, 2 * 1024 * 1024);
        window.bigText = text;
        return text.length;""")
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.clipboard.writeText(window.bigText).then(() => done(true), e => done(String(e)));""")
    box = driver.find_element(By.ID, "编辑框1")
    click(driver, "按钮3")
    box.click()
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    state = wait_until(driver, """
        const box = document.getElementById('编辑框1');
        return box.readOnly && {summary: box.value.length, copy: !document.getElementById('复制1').hidden,
                                save: !document.getElementById('保存1').hidden};""", 20)
    check(state["summary"] < 5000 and state["copy"] and state["save"], f"2 MiB paste: {state}")
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.clipboard.writeText('something else').then(() => done(true));""")
    copied = copy_out(driver, "复制1")
    same = driver.execute_script("return arguments[0] === window.bigText", copied)
    check(same and len(copied) == big, f"复制 after a 2 MiB paste gives {len(copied)} characters")
    # It encrypts as textcrypt-cli does.
    text = driver.execute_script("return window.bigText")
    got = run_big(driver, "encrypt", "钥")
    expected = cli("encrypt", text, "钥")
    check(hashlib.sha256(got.encode()).digest() == hashlib.sha256(expected.encode()).digest(),
          f"2 MiB: page ciphertext of {len(got)} characters differs from textcrypt-cli's ({len(expected)})")
    # 解密 of the kept-aside ciphertext gives the text back whole, and the
    # ciphertext stays.
    click(driver, "按钮3")
    back = run_big(driver, "decrypt", "钥")
    check(back == text, f"2 MiB: 解密 of the kept-aside ciphertext gives {len(back)} characters back")
    again = copy_out(driver, "复制2")
    check(again == got, "2 MiB: the kept-aside ciphertext changed after 解密")
    click(driver, "按钮3")
    cleared = driver.execute_script(
        "const b = document.getElementById('编辑框1'); return [b.readOnly, b.value, document.getElementById('复制1').hidden]")
    check(cleared == [False, "", True], f"清除内容 after a big text: {cleared}")


def copy_out(driver, button):
    """Clicks 复制 and returns what the clipboard then holds."""
    driver.execute_script("document.getElementById('状态').textContent = ''")
    click(driver, button)
    wait_until(driver, "return document.getElementById('状态').textContent === '已复制到剪贴板。'")
    return driver.execute_async_script(
        "navigator.clipboard.readText().then(arguments[arguments.length - 1])")


def run_big(driver, operation, key):
    """Clicks 加密 or 解密 with the boxes as they are; the result, through 复制
    where it is kept aside."""
    driver.execute_script("document.getElementById('编辑框3').value = arguments[0]", key)
    click(driver, "按钮1" if operation == "encrypt" else "按钮2")
    time.sleep(0.01)
    settle(driver)
    box, copy = ("编辑框2", "复制2") if operation == "encrypt" else ("编辑框1", "复制1")
    if driver.execute_script("return document.getElementById(arguments[0]).readOnly", box):
        return copy_out(driver, copy)
    return driver.execute_script("return document.getElementById(arguments[0]).value", box)


def check_no_network(driver, page_url, where):
    requests = []
    for entry in driver.get_log("performance"):
        message = entry["message"]
        for url in re.findall(r'"Network\.requestWillBeSent".*?"request":\{.*?"url":"([^"]*)"', message):
            requests.append(url)
    others = [u for u in requests if u != page_url and not u.startswith(("blob:", "data:"))]
    check(not others, f"{where}: the page made requests: {others[:5]}")
    resources = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
    check(not resources, f"{where}: resource timing lists {resources[:5]}")
    policy = driver.execute_script(
        "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]')?.content || ''")
    check("connect-src 'none'" in policy and "default-src 'none'" in policy,
          f"{where}: policy {policy!r}")
    stored = driver.execute_script("return [document.cookie, (() => { try { return localStorage.length } catch (e) { return 0 } })()]")
    check(stored == ["", 0], f"{where}: something was stored: {stored}")


def check_fetch_blocked(driver, url):
    outcome = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        let violated = '';
        document.addEventListener('securitypolicyviolation', e => violated = e.violatedDirective);
        fetch(arguments[0]).then(() => done('fetched'), () => setTimeout(() => done('blocked ' + violated), 50));""",
                                          url)
    check(outcome.startswith("blocked connect-src"), f"a fetch from the page: {outcome}")


def check_narrow(driver):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
    time.sleep(0.3)
    driver.execute_script("""
        document.getElementById('编辑框1').value = '价格：€5 ' + 'x'.repeat(300);
        document.getElementById('编辑框3').value = '密钥';""")
    state = driver.execute_script("""
        const root = document.documentElement;
        const wide = [...document.querySelectorAll('button, textarea, input, label, summary')]
          .filter(e => e.offsetParent && e.getBoundingClientRect().right > root.clientWidth + 0.5)
          .map(e => e.id || e.tagName);
        const small = [...document.querySelectorAll('button:not([hidden]), input:not([type=file])')]
          .filter(e => e.offsetParent).filter(e => e.getBoundingClientRect().height < 40).map(e => e.id);
        return {scroll: root.scrollWidth, client: root.clientWidth, wide, small};""")
    check(state["scroll"] <= state["client"] and not state["wide"],
          f"at 360 px the page overflows sideways: {state}")
    check(not state["small"], f"at 360 px controls too small to touch: {state['small']}")
    driver.save_screenshot(f"{ARTEFACTS}/page-360px.png")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def session(url, where, full):
    driver = make_driver()
    try:
        driver.get(url)
        wait_until(driver, "return document.readyState === 'complete'")
        check(driver.execute_script("return document.activeElement.id") == "编辑框1",
              f"{where}: the caret does not start in 编辑框1")
        check_cipher_tables(driver, where)
        if full:
            check_defects(driver)
            check_dialogs(driver)
            check_queue_and_files(driver)
            check_tab_order(driver)
            check_big_paste(driver)
            check_narrow(driver)
        check_no_network(driver, url, where)
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        check(not errors, f"{where}: console errors {errors[:3]}")
        return driver
    except Exception:
        failures.append(f"{where}: {traceback.format_exc()}")
        print(traceback.format_exc())
        driver.quit()
        return None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.requests.append(self.path)
        super().do_GET()


def main():
    page_dir, page_name = PAGE.rsplit("/", 1)
    file_url = "file://" + PAGE
    driver = session(file_url, "file://", full=True)
    if driver:
        driver.quit()

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=page_dir))
    server.timeout = 1
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        driver = session(base + page_name, "http://", full=False)
        if driver:
            check_fetch_blocked(driver, base + "probe")
            driver.quit()
        check(QuietHandler.requests == ["/" + page_name],
              f"the server saw other requests than the page: {QuietHandler.requests}")
    finally:
        server.shutdown()
    if failures:
        print(f"{len(failures)} failed")
        sys.exit(1)
    print("the page: all checks passed")


if __name__ == "__main__":
    main()
