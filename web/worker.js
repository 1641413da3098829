// The page's worker: runs the WebAssembly module, which does all the work
// (the code page, line breaks, the cipher). This side only moves UTF-8 in
// and out of the module's memory.
'use strict';

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let compiled = null;
let exports = null;
let runningJob = 0;

// The module's one import: how far a long decode has come.
function progress(done, all) {
  postMessage({ type: 'progress', id: runningJob, done, all });
}

async function startModule() {
  const instance = await WebAssembly.instantiate(compiled, { textcrypt: { progress } });
  instance.exports._initialize();
  exports = instance.exports;
}

// A string, or UTF-8 bytes the page keeps, in a buffer of the module's,
// which the module takes over.
function moveIn(text) {
  if (typeof text !== 'string') {
    const pointer = exports.tc_alloc(text.length);
    new Uint8Array(exports.memory.buffer, pointer, text.length).set(text);
    return [pointer, text.length];
  }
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

// The result is UTF-8, handed over (not copied) to the page.
function run(message) {
  const { id, op, key } = message;
  runningJob = id;
  const [textPointer, textSize] = moveIn(message.text);
  message.text = null;  // the module has it now; let it go
  const [keyPointer, keySize] = moveIn(key);
  const operation = op === 'encrypt' ? exports.tc_encrypt : exports.tc_decrypt;
  const status = operation(textPointer, textSize, keyPointer, keySize);
  if (status === 1) return [{ type: 'done', id, keyMissing: true }, []];
  const size = exports.tc_result_size();
  const result = new Uint8Array(exports.memory.buffer, exports.tc_result_data(), size).slice();
  exports.tc_release_result();
  return [{ type: 'done', id, keyMissing: false, result }, [result.buffer]];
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
