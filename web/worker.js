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
  exports = instance.exports;
  exports._initialize();
}

function readString(pointer, size) {
  return decoder.decode(new Uint8Array(exports.memory.buffer, pointer, size));
}

// A string as UTF-8 in a buffer of the module's, which the module takes over.
function moveIn(text) {
  const room = text.length * 3;
  const pointer = exports.tc_alloc(room);
  const { written } = encoder.encodeInto(text, new Uint8Array(exports.memory.buffer, pointer, room));
  return [pointer, written];
}

function messages() {
  return [0, 1, 2, 3].map((i) => readString(exports.tc_message_data(i), exports.tc_message_size(i)));
}

function run({ id, op, text, key }) {
  runningJob = id;
  const [textPointer, textSize] = moveIn(text);
  text = null;
  const [keyPointer, keySize] = moveIn(key);
  const operation = op === 'encrypt' ? exports.tc_encrypt : exports.tc_decrypt;
  const status = operation(textPointer, textSize, keyPointer, keySize);
  if (status === 1) return { type: 'done', id, keyMissing: true };
  const result = readString(exports.tc_result_data(), exports.tc_result_size());
  exports.tc_release_result();
  return { type: 'done', id, keyMissing: false, result };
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
    try {
      postMessage(run(message));
    } catch (error) {
      // Out of memory (the module traps): its memory cannot be trusted any
      // more, so a fresh one serves the next operation.
      exports = null;
      postMessage({ type: 'failed', id: message.id, message: String(error) });
      try {
        await startModule();
      } catch (restartError) {
        postMessage({ type: 'broken', message: String(restartError) });
      }
    }
  }
};
