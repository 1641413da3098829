#!/usr/bin/env python3
"""Puts the page together: web/index.html with the style, the scripts, the
WebAssembly module (Base64) and the README's security notice inlined, and a
Content-Security-Policy that allows exactly the page's own style and script
(by hash), a worker made from a blob: URL, WebAssembly, and no connection."""
import argparse
import base64
import hashlib
import html
import pathlib
import re


def sha256(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def security_notice(readme):
    """The README's security notice as HTML: its paragraphs and its list."""
    match = re.search(r"^## Security notice\n(.*?)(?=^## )", readme, re.S | re.M)
    if not match:
        raise SystemExit("build_page.py: the README has no security notice")

    def inline(text):
        text = html.escape(" ".join(text.split()), quote=False)
        return re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", text)

    out = []
    for block in match.group(1).strip().split("\n\n"):
        if block.lstrip().startswith("- "):
            items = re.split(r"^- ", block.strip(), flags=re.M)[1:]
            out.append("<ul>" + "".join(f"<li>{inline(i)}</li>" for i in items) + "</ul>")
        else:
            out.append(f"<p>{inline(block)}</p>")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--module", required=True)
    parser.add_argument("--web", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    web = pathlib.Path(args.web)
    style = (web / "page.css").read_text()
    script = (web / "page.js").read_text()
    worker = (web / "worker.js").read_text()
    for name, text in (("page.js", script), ("worker.js", worker), ("page.css", style)):
        if re.search(r"</(script|style)", text, re.I):
            raise SystemExit(f"build_page.py: {name} must not hold a closing tag")
    module = base64.b64encode(pathlib.Path(args.module).read_bytes()).decode()
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {sha256(script)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {sha256(style)}",
        "connect-src 'none'",
        "img-src data:",  # the empty icon, so that no browser asks for /favicon.ico
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = (web / "index.html").read_text()
    # Each place is filled once, and nothing filled in is looked at again.
    parts = re.split(r"@(CSP|STYLE|SECURITY|MODULE|WORKER|SCRIPT)@", page)
    values = {
        "CSP": csp,
        "STYLE": style,
        "SECURITY": security_notice(pathlib.Path(args.readme).read_text()),
        "MODULE": module,
        "WORKER": worker,
        "SCRIPT": script,
    }
    out = "".join(values[p] if i % 2 else p for i, p in enumerate(parts))
    pathlib.Path(args.out).write_text(out)


if __name__ == "__main__":
    main()
