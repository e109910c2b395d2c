// The page's pictures written again in the smallest PNG form that decodes to the very same RGBA
// pixels: grey or grey with alpha where every pixel is grey, a palette (with its transparency)
// where there are at most 256 colours, each with the row filters that compress best. Only the
// browser's copy changes; the asset folder is left as the generator wrote it.
//
// Nothing is approximated: a picture this cannot read (another bit depth, interlaced, damaged)
// or cannot make smaller is kept byte for byte as it was.
import { brotliCompressSync, deflateSync, inflateSync, constants } from "node:zlib";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
export function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function chunksOf(bytes) {
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(SIGNATURE)) return null;
  const chunks = [];
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (at + 12 + length > bytes.length) return null;
    const type = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (crc32(bytes.subarray(at + 4, at + 8 + length)) !== bytes.readUInt32BE(at + 8 + length)) return null;
    chunks.push({ type, data });
    at += 12 + length;
    if (type === "IEND") return chunks;
  }
  return null;
}

const paeth = (a, b, c) => {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

/** A PNG's pixels as RGBA8 ({ width, height, rgba }), or null for one this does not read. */
export function decodeRgba(bytes) {
  const chunks = chunksOf(bytes);
  if (!chunks || chunks[0].type !== "IHDR" || chunks[0].data.length !== 13) return null;
  const ihdr = chunks[0].data;
  const width = ihdr.readUInt32BE(0), height = ihdr.readUInt32BE(4);
  const depth = ihdr[8], type = ihdr[9], interlace = ihdr[12];
  const channels = CHANNELS[type];
  if (depth !== 8 || !channels || interlace !== 0 || ihdr[10] !== 0 || ihdr[11] !== 0) return null;
  if (width === 0 || height === 0 || width * height > 64 * 1024 * 1024) return null;
  let palette = null, transparency = null;
  for (const { type: name, data } of chunks) {
    if (name === "PLTE") palette = data;
    else if (name === "tRNS") transparency = data;
  }
  if (type === 3 && !palette) return null;
  let raw;
  try {
    raw = inflateSync(Buffer.concat(chunks.filter((c) => c.type === "IDAT").map((c) => c.data)));
  } catch {
    return null;
  }
  const stride = width * channels;
  if (raw.length < (stride + 1) * height) return null;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0, b = up ? up[x] : 0, c = up && x >= channels ? up[x - channels] : 0;
      const predicted = filter === 0 ? 0 : filter === 1 ? a : filter === 2 ? b : filter === 3 ? (a + b) >> 1 : filter === 4 ? paeth(a, b, c) : -1;
      if (predicted < 0) return null;
      out[x] = (source[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  const key = transparency && type !== 3 && transparency.length >= (type === 0 ? 2 : 6) ? transparency : null;
  for (let i = 0, p = 0; i < width * height; ++i, p += channels) {
    let r, g, b, a = 255;
    if (type === 0 || type === 4) {
      r = g = b = rows[p];
      if (type === 4) a = rows[p + 1];
      else if (key && key.readUInt16BE(0) === r) a = 0;
    } else if (type === 3) {
      const index = rows[p];
      if (index * 3 + 2 >= palette.length) return null;
      r = palette[index * 3]; g = palette[index * 3 + 1]; b = palette[index * 3 + 2];
      if (transparency && index < transparency.length) a = transparency[index];
    } else {
      r = rows[p]; g = rows[p + 1]; b = rows[p + 2];
      if (type === 6) a = rows[p + 3];
      else if (key && key.readUInt16BE(0) === r && key.readUInt16BE(2) === g && key.readUInt16BE(4) === b) a = 0;
    }
    rgba[i * 4] = r; rgba[i * 4 + 1] = g; rgba[i * 4 + 2] = b; rgba[i * 4 + 3] = a;
  }
  return { width, height, rgba };
}

// The rows filtered for deflate: each row with the filter whose output has the smallest sum of
// absolute values (the usual heuristic), or all with filter `only`.
function filterRows(samples, stride, height, bpp, only) {
  const out = Buffer.alloc((stride + 1) * height);
  const trial = [0, 1, 2, 3, 4].map(() => Buffer.alloc(stride));
  for (let y = 0; y < height; ++y) {
    const row = samples.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? samples.subarray((y - 1) * stride, y * stride) : null;
    let best = -1, bestCost = Infinity;
    for (const filter of only === undefined ? [0, 1, 2, 3, 4] : [only]) {
      const t = trial[filter];
      let cost = 0;
      for (let x = 0; x < stride; ++x) {
        const a = x >= bpp ? row[x - bpp] : 0, b = up ? up[x] : 0, c = up && x >= bpp ? up[x - bpp] : 0;
        const predicted = filter === 0 ? 0 : filter === 1 ? a : filter === 2 ? b : filter === 3 ? (a + b) >> 1 : paeth(a, b, c);
        const v = (row[x] - predicted) & 0xff;
        t[x] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (cost < bestCost) { bestCost = cost; best = filter; }
    }
    out[y * (stride + 1)] = best;
    trial[best].copy(out, y * (stride + 1) + 1);
  }
  return out;
}

const squeeze = (raw) => deflateSync(raw, { level: 9, memLevel: 9, strategy: constants.Z_DEFAULT_STRATEGY });
// Stored blocks: the pixels as they are, for a pack that is sent brotli-compressed whole, which
// packs them far tighter than deflate would (a third less for the fonts' pages).
const store = (raw) => deflateSync(raw, { level: 0 });
/** What a form costs on the wire: its own size, or its brotli size when sent compressed. */
const wireSize = (bytes, stored) => stored
  ? brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 5, [constants.BROTLI_PARAM_LGWIN]: 24 } }).length
  : bytes.length;

function encode(width, height, type, samples, bpp, extra, filters, stored) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = type;
  let best = null, bestSize = Infinity;
  for (const only of filters) {
    const rows = filterRows(samples, width * bpp, height, bpp, only);
    const data = stored ? store(rows) : squeeze(rows);
    const size = wireSize(data, stored);
    if (size < bestSize) { best = data; bestSize = size; }
  }
  return Buffer.concat([SIGNATURE, pngChunk("IHDR", ihdr), ...extra, pngChunk("IDAT", best), pngChunk("IEND", Buffer.alloc(0))]);
}

/**
 * The smallest of the picture as it is and its lossless rewritings. Returns the input itself
 * when nothing smaller decodes to the same pixels. With `stored`, the picture goes into a file
 * sent brotli-compressed: the rewrites hold their pixels uncompressed, and the smallest is the
 * one whose brotli form is.
 */
export function smallestPng(bytes, { stored = false } = {}) {
  const image = decodeRgba(bytes);
  if (!image) return bytes;
  const { width, height, rgba } = image;
  const count = width * height;
  let grey = true, opaque = true;
  const colours = new Map();
  for (let i = 0; i < count; ++i) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
    if (r !== g || g !== b) grey = false;
    if (a !== 255) opaque = false;
    if (colours.size <= 256) {
      const key = rgba.readUInt32BE(i * 4);
      if (!colours.has(key)) colours.set(key, colours.size);
    }
  }
  const candidates = [];
  if (colours.size <= 256) {
    // The palette sorted with the transparent entries first, so tRNS stays short.
    const entries = [...colours.keys()].sort((x, y) => (x & 0xff) - (y & 0xff) || x - y);
    const index = new Map(entries.map((key, i) => [key, i]));
    const samples = Buffer.alloc(count);
    for (let i = 0; i < count; ++i) samples[i] = index.get(rgba.readUInt32BE(i * 4));
    const plte = Buffer.alloc(entries.length * 3);
    entries.forEach((key, i) => { plte[i * 3] = key >>> 24; plte[i * 3 + 1] = (key >>> 16) & 0xff; plte[i * 3 + 2] = (key >>> 8) & 0xff; });
    const alphas = entries.map((key) => key & 0xff);
    let kept = alphas.length;
    while (kept > 0 && alphas[kept - 1] === 255) --kept;
    const extra = [pngChunk("PLTE", plte)];
    if (kept > 0) extra.push(pngChunk("tRNS", Buffer.from(alphas.slice(0, kept))));
    candidates.push(encode(width, height, 3, samples, 1, extra, [0, undefined], stored));
  }
  if (grey) {
    const channels = opaque ? 1 : 2;
    const samples = Buffer.alloc(count * channels);
    for (let i = 0; i < count; ++i) {
      samples[i * channels] = rgba[i * 4];
      if (!opaque) samples[i * channels + 1] = rgba[i * 4 + 3];
    }
    candidates.push(encode(width, height, opaque ? 0 : 4, samples, channels, [], [undefined], stored));
  } else if (colours.size > 256) {
    const channels = opaque ? 3 : 4;
    const samples = Buffer.alloc(count * channels);
    for (let i = 0; i < count; ++i) rgba.copy(samples, i * channels, i * 4, i * 4 + channels);
    candidates.push(encode(width, height, opaque ? 2 : 6, samples, channels, [], [undefined], stored));
  }
  let best = bytes, bestSize = wireSize(bytes, stored);
  for (const candidate of candidates) {
    const size = wireSize(candidate, stored);
    if (size < bestSize) { best = candidate; bestSize = size; }
  }
  return best;
}
