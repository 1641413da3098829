// The page's front: the window's controls, its two message boxes, big texts
// kept aside, files, and a queue of operations run by the worker. No text
// rule lives here: the worker's module turns the boxes' text into the
// tool's bytes and back.
'use strict';
(() => {
  // Above this many characters a text is kept aside, and its box shows a
  // summary: the browser's own text box grows slow with multi-megabyte texts.
  const kBigText = 1 << 20;
  const kSummaryLines = 12;
  const kSummaryChars = 2000;
  const kProgressAfterMs = 500;

  const $ = (id) => document.getElementById(id);

  // One of the two large boxes, with its text kept aside when it is big.
  class Box {
    constructor(n, fileName, readFile) {
      this.area = $(`编辑框${n}`);
      this.copyButton = $(`复制${n}`);
      this.saveButton = $(`保存${n}`);
      this.fileInput = $(`文件${n}`);
      this.fileName = fileName;
      this.readFile = readFile;
      this.aside = null;
      this.lent = null;  // while the worker has the bytes: settles when they are back
      this.area.addEventListener('paste', (event) => this.onPaste(event));
      this.area.addEventListener('dragover', (event) => this.onDragOver(event));
      this.area.addEventListener('dragleave', () => this.area.classList.remove('dropping'));
      this.area.addEventListener('drop', (event) => this.onDrop(event));
      this.copyButton.addEventListener('click', () => this.copy());
      this.saveButton.addEventListener('click', () => this.save());
      $(`打开${n}`).addEventListener('click', () => this.fileInput.click());
      this.fileInput.addEventListener('change', () => {
        const file = this.fileInput.files[0];
        this.fileInput.value = '';
        if (file) this.takeFile(file);
      });
    }

    // The box's text: a string, or the UTF-8 bytes of a big result.
    text() {
      return this.aside ?? this.area.value;
    }

    setText(text) {
      if (text.length > kBigText) {
        this.aside = text;
        this.area.readOnly = true;
        this.area.value = Summary(text);
      } else {
        this.aside = null;
        this.area.readOnly = false;
        this.area.value = typeof text === 'string' ? text : new TextDecoder().decode(text);
      }
      this.copyButton.hidden = this.aside === null;
      this.saveButton.hidden = this.aside === null;
    }

    onPaste(event) {
      if (this.aside !== null) {
        event.preventDefault();
        return;
      }
      const pasted = event.clipboardData.getData('text/plain');
      const old = this.area.value;
      if (pasted.length + old.length <= kBigText) return;  // the box takes it itself
      event.preventDefault();
      const start = this.area.selectionStart;
      const end = this.area.selectionEnd;
      this.setText(old.slice(0, start) + pasted + old.slice(end));
    }

    onDragOver(event) {
      if (![...event.dataTransfer.types].includes('Files')) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      this.area.classList.add('dropping');
    }

    onDrop(event) {
      this.area.classList.remove('dropping');
      const file = event.dataTransfer.files[0];
      if (!file) return;
      event.preventDefault();
      this.takeFile(file);
    }

    async takeFile(file) {
      try {
        this.setText(this.readFile(await file.arrayBuffer()));
      } catch (error) {
        ShowMessage('无法读取文件', `${file.name}：${error.message || error}`);
      }
    }

    async copy() {
      await this.lent;
      try {
        const text = this.text();
        await navigator.clipboard.writeText(typeof text === 'string' ? text : await StringOf(text));
        Status('已复制到剪贴板。');
      } catch (error) {
        ShowMessage('无法复制', `浏览器不允许写入剪贴板：${error.message || error}`);
      }
    }

    async save() {
      await this.lent;
      const url = URL.createObjectURL(new Blob([this.text()], { type: 'text/plain;charset=utf-8' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = this.fileName;
      link.click();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    }
  }

  // Only the start is looked at: a paste's summary is made in the paste's
  // own task. The size is grouped by hand, as zh-CN writes it: the locale's
  // formatter takes tens of milliseconds to start.
  function Summary(text) {
    const grouped = String(text.length).replace(/\B(?=(\d{3})+$)/g, ',');
    let head;
    if (typeof text === 'string') {
      head = text.slice(0, kSummaryChars);
    } else {
      // The start, without a character cut off at its end.
      head = new TextDecoder().decode(text.subarray(0, kSummaryChars * 4)).replace(/\uFFFD$/, '');
    }
    const size = `${grouped} ${typeof text === 'string' ? '个字符' : '字节'}`;
    let end = 0;
    for (let line = 0; line < kSummaryLines && end < kSummaryChars; ++line) {
      const next = head.indexOf('\n', end);
      if (next < 0 || next >= kSummaryChars) {
        end = Math.min(head.length, kSummaryChars);
        break;
      }
      end = next + 1;
    }
    return `【大文本：${size}，只读显示开头部分。请用“复制”或“保存”取出全文，“清除内容”清空。】\n\n` +
        head.slice(0, end) + '\n……';
  }

  // The text box reads a file as UTF-8 (without a byte-order mark); the
  // ciphertext box takes it as it is.
  const readUtf8 = (bytes) => new TextDecoder().decode(bytes);
  const readAsItIs = (bytes) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);

  const plain = new Box(1, '文本.txt', readUtf8);
  const cipher = new Box(2, '加密文本.txt', readAsItIs);
  const key = $('编辑框3');

  // Message boxes: modal, one 确定 button; focus comes back where it was.
  const dialog = $('消息框');
  // One box at a time: a second one waits until the first is dismissed.
  let dialogChain = Promise.resolve();
  let onDialogClosed = null;
  function ShowMessage(title, text) {
    dialogChain = dialogChain.then(() => new Promise((resolve) => {
      const opener = document.activeElement;
      $('消息标题').textContent = title;
      $('消息内容').textContent = text.replace(/\r\n/g, '\n');
      onDialogClosed = () => {
        if (opener && opener.focus) opener.focus();
        resolve();
      };
      dialog.showModal();
      $('确定').focus();
    }));
    return dialogChain;
  }
  $('确定').addEventListener('click', () => dialog.close());
  dialog.addEventListener('close', () => {
    const callback = onDialogClosed;
    onDialogClosed = null;
    if (callback) callback();
  });

  // Progress and status line.
  const progressRow = $('进度');
  const progressBar = $('进度条');
  let statusTimer = 0;
  function Status(text) {
    clearTimeout(statusTimer);
    $('状态').textContent = text;
    progressBar.hidden = true;
    progressRow.hidden = text === '';
    if (text !== '') statusTimer = setTimeout(() => Status(''), 4000);
  }

  // The worker, made from the page's own source so that it also runs from
  // file://; the module's bytes go to it once.
  let texts = null;
  let worker = null;
  let nextId = 1;
  const waiting = new Map();
  const moduleBytes = (() => {
    const binary = atob($('模块').textContent.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  })();
  function StartWorker() {
    const source = new Blob([$('后台代码').textContent], { type: 'text/javascript' });
    const url = URL.createObjectURL(source);
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    return new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'ready') {
          texts = {
            keyMissingTitle: message.messages[0],
            keyMissingMessage: message.messages[1],
            usageTitle: message.messages[2],
            usageText: message.messages[3],
          };
          resolve();
        } else if (message.type === 'broken') {
          reject(new Error(message.message));
        } else if (message.type === 'progress') {
          const job = waiting.get(message.id);
          if (job) job.onProgress(message.done, message.all);
        } else {
          const job = waiting.get(message.id);
          waiting.delete(message.id);
          if (job) job.onDone(message);
        }
      };
      worker.postMessage({ type: 'start', module: moduleBytes.slice().buffer });
    });
  }
  let ready = StartWorker();

  // The module's memory only grows, and a worker's garbage goes when its
  // engine decides: after a big text a fresh worker gives all of it back.
  const kFreshWorkerAfter = 4 << 20;
  function FreshWorker() {
    worker.terminate();
    ready = StartWorker();
  }

  // Big texts cross between strings and UTF-8 a piece at a time, so that
  // the page answers meanwhile.
  const kPiece = 1 << 20;
  const Yield = () => (globalThis.scheduler?.yield ? scheduler.yield()
                                                   : new Promise((resolve) => setTimeout(resolve, 0)));

  async function Utf8Of(text) {
    const encoder = new TextEncoder();
    const out = new Uint8Array(text.length * 3);
    let read = 0;
    let written = 0;
    while (read < text.length) {
      let end = Math.min(text.length, read + kPiece);
      const last = text.charCodeAt(end - 1);
      if (end < text.length && last >= 0xD800 && last <= 0xDBFF) --end;  // a pair stays whole
      written += encoder.encodeInto(text.slice(read, end), out.subarray(written)).written;
      read = end;
      if (read < text.length) await Yield();
    }
    return out.subarray(0, written);
  }

  // A big text's string for the clipboard, made a piece at a time so that
  // the page answers meanwhile. The pieces are joined with +, which links
  // them rather than copying them into one more string as join() does; the
  // browser then reads them straight into its own copy for the clipboard
  // (measured: 30 MiB less at the peak of 复制 of a 16 MiB one-line text).
  async function StringOf(bytes) {
    const decoder = new TextDecoder();
    let text = '';
    for (let at = 0; at < bytes.length; at += kPiece) {
      const end = Math.min(bytes.length, at + kPiece);
      text += decoder.decode(bytes.subarray(at, end), { stream: end < bytes.length });
      if (end < bytes.length) await Yield();
    }
    return text;
  }

  // A big text goes to the worker as UTF-8 bytes, handed over rather than
  // copied twice (out of this thread and into the worker's): a big string
  // as bytes made for it, a box's bytes lent until the answer brings them
  // back.
  async function ForWorker(text) {
    if (text.length <= kBigText) return [text, []];
    const bytes = typeof text === 'string' ? await Utf8Of(text) : text;
    return [bytes, [bytes.buffer]];
  }

  async function RunInWorker(op, text, keyText, onProgress) {
    const [data, transfer] = await ForWorker(text);
    return new Promise((resolve) => {
      const id = nextId++;
      waiting.set(id, { onProgress, onDone: resolve });
      worker.postMessage({ type: 'run', id, op, text: data, key: keyText }, transfer);
    });
  }

  // Clicks wait their turn: one operation at a time, each reading the boxes
  // when its turn comes, as a click on the window's button would.
  const queue = [];
  let busy = false;
  function Enqueue(action) {
    queue.push(action);
    if (!busy) RunQueue();
  }
  async function RunQueue() {
    busy = true;
    $('窗口').setAttribute('aria-busy', 'true');
    while (queue.length > 0) {
      const action = queue.shift();
      try {
        await action();
      } catch (error) {
        await ShowMessage('出错了', String(error.message || error));
      }
    }
    busy = false;
    $('窗口').setAttribute('aria-busy', 'false');
  }

  async function Operate(op) {
    // The boxes are read at once: at the click, or when a waiting click's
    // turn comes.
    const source = op === 'encrypt' ? plain : cipher;
    const target = op === 'encrypt' ? cipher : plain;
    const sourceText = source.text();
    const sourceSize = sourceText.length;
    const keyText = key.value;
    const lending = typeof sourceText !== 'string' && sourceSize > kBigText;
    let giveBack = null;
    if (lending) source.lent = new Promise((resolve) => { giveBack = resolve; });
    await ready;
    const label = op === 'encrypt' ? '正在加密…' : '正在解密…';
    let shown = false;
    let fraction = null;
    const showProgress = () => {
      clearTimeout(statusTimer);
      shown = true;
      $('状态').textContent = label;
      progressBar.hidden = false;
      if (fraction === null) progressBar.removeAttribute('value');
      else progressBar.value = fraction;
      progressRow.hidden = false;
    };
    const timer = setTimeout(showProgress, kProgressAfterMs);
    const outcome = await RunInWorker(op, sourceText, keyText, (done, all) => {
      fraction = Math.min(1, done / all);
      if (shown) progressBar.value = fraction;
    });
    clearTimeout(timer);
    Status('');
    if (lending) {
      // Unless the box was emptied or refilled meanwhile, its bytes are back.
      if (source.aside === sourceText && outcome.input) source.aside = outcome.input;
      source.lent = null;
      giveBack();
    }
    if (sourceSize > kFreshWorkerAfter || (outcome.result?.length ?? 0) > kFreshWorkerAfter) {
      FreshWorker();
    }
    if (outcome.type === 'failed') {
      FreshWorker();
      await ShowMessage('内存不足', `浏览器没有足够的内存完成这次操作（${outcome.message}）。`);
      return;
    }
    if (outcome.keyMissing) {
      await ShowMessage(texts.keyMissingTitle, texts.keyMissingMessage);
      return;
    }
    target.setText(outcome.result);
  }

  $('按钮1').addEventListener('click', () => Enqueue(() => Operate('encrypt')));
  $('按钮2').addEventListener('click', () => Enqueue(() => Operate('decrypt')));
  $('按钮3').addEventListener('click', () => plain.setText(''));
  $('按钮4').addEventListener('click', () => cipher.setText(''));
  $('按钮5').addEventListener('click', async () => {
    await ready;
    ShowMessage(texts.usageTitle, texts.usageText);
  });
  ready.catch((error) => ShowMessage('无法启动', `此浏览器无法运行本页的 WebAssembly 模块：${error.message}`));
  plain.area.focus();
})();
