// The page's worker: runs the WebAssembly module, which does all the work
// (the code page, line breaks, the cipher). This side only moves UTF-8 in
// and out of the module's memory.
'use strict';

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let compiled = null;
let exports = null;

async function startModule() {
  const instance = await WebAssembly.instantiate(compiled, {});
  instance.exports._initialize();
  exports = instance.exports;
}

// A string as UTF-8 in a buffer of the module's, which the module takes over.
function moveIn(text) {
  const room = text.length * 3;
  const pointer = exports.tc_alloc(room);
  const { written } = encoder.encodeInto(text, new Uint8Array(exports.memory.buffer, pointer, room));
  return [pointer, written];
}

function messages() {
  return [0, 1, 2, 3].map((i) => {
    const pointer = exports.tc_message_data(i);
    return decoder.decode(new Uint8Array(exports.memory.buffer, pointer, exports.tc_message_size(i)));
  });
}

// The text goes into the module a piece at a time, and the result comes out
// a piece at a time into one buffer of this side's, which is handed over
// (not copied) to the page. The module's memory so holds a few pieces only.
const kPiece = 1 << 20;

// Room for the whole result: UTF-8 to the code page at most doubles (a line
// break, or a two-byte character written in four), Base64 makes 4 bytes of
// 3, and a byte deciphered becomes at most three bytes of UTF-8. The pages
// are only taken as they are written.
function mostResultBytes(op, textBytes) {
  const toolBytes = 2 * textBytes;
  return op === 'encrypt' ? 4 * Math.ceil(toolBytes / 3) : 3 * (3 * Math.ceil(toolBytes / 4));
}

class Result {
  constructor(most) {
    try {
      this.bytes = new Uint8Array(most);
    } catch (error) {
      // Not that much room at once: it grows as needed.
      this.bytes = new Uint8Array(Math.min(most, 1 << 24));
    }
    this.size = 0;
  }

  // The module's output since its last call.
  take() {
    const size = exports.tc_output_size();
    if (this.size + size > this.bytes.length) {
      const grown = new Uint8Array(Math.max(this.size + size, 2 * this.bytes.length));
      grown.set(this.bytes.subarray(0, this.size));
      this.bytes = grown;
    }
    this.bytes.set(new Uint8Array(exports.memory.buffer, exports.tc_output_data(), size), this.size);
    this.size += size;
  }
}

function run(message) {
  const { id, op, key } = message;
  const text = typeof message.text === 'string' ? encoder.encode(message.text) : message.text;
  message.text = null;
  const [keyPointer, keySize] = moveIn(key);
  if (exports.tc_begin(op === 'encrypt' ? 0 : 1, keyPointer, keySize) === 1) {
    return [{ type: 'done', id, keyMissing: true }, []];
  }
  const result = new Result(mostResultBytes(op, text.length));
  for (let at = 0; at < text.length; at += kPiece) {
    const end = Math.min(text.length, at + kPiece);
    const pointer = exports.tc_input(end - at);
    new Uint8Array(exports.memory.buffer, pointer, end - at).set(text.subarray(at, end));
    exports.tc_add();
    result.take();
    if (end < text.length) postMessage({ type: 'progress', id, done: end, all: text.length });
  }
  exports.tc_finish();
  result.take();
  const bytes = result.bytes.subarray(0, result.size);
  return [{ type: 'done', id, keyMissing: false, result: bytes }, [bytes.buffer]];
}

onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'start') {
    try {
      compiled = await WebAssembly.compile(message.module);
      await startModule();
      postMessage({ type: 'ready', messages: messages() });
    } catch (error) {
      postMessage({ type: 'broken', message: String(error) });
    }
    return;
  }
  if (message.type === 'run') {
    // Bytes the page lent go back with the answer.
    const lent = typeof message.text === 'string' ? null : message.text;
    const giveBack = (reply, transfer = []) => {
      if (lent !== null) {
        reply.input = lent;
        transfer.push(lent.buffer);
      }
      postMessage(reply, transfer);
    };
    try {
      if (exports === null) await startModule();  // after a trap
      giveBack(...run(message));
    } catch (error) {
      // Out of memory (the module traps): its memory cannot be trusted any
      // more, so a fresh one serves the next operation.
      exports = null;
      giveBack({ type: 'failed', id: message.id, message: String(error) });
    }
  }
};
