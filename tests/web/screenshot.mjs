// Reads the screenshots Chromium takes (8-bit RGB or RGBA, not interlaced) into RGBA pixels,
// and measures what the end-to-end test looks for in them.
import { inflateSync } from "node:zlib";

/** { width, height, rgba } of a PNG file's bytes. */
export function decodeScreenshot(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error("not a PNG file");
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  const data = [];
  for (let at = 8; at + 8 <= bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (name === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (name === "IDAT") {
      data.push(body);
    } else if (name === "IEND") {
      break;
    }
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (depth !== 8 || !channels || interlace) throw new Error(`unexpected screenshot format (type ${type}, depth ${depth})`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  const row = Buffer.alloc(stride), previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    raw.copy(row, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (row[i] + add) & 0xff;
    }
    row.copy(previous);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      rgba[o] = row[x * channels];
      rgba[o + 1] = row[x * channels + 1];
      rgba[o + 2] = row[x * channels + 2];
      rgba[o + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
  }
  return { width, height, rgba };
}

/** The pixel at (x, y), as [r, g, b]. */
export function pixel(image, x, y) {
  const o = (Math.round(y) * image.width + Math.round(x)) * 4;
  return [image.rgba[o], image.rgba[o + 1], image.rgba[o + 2]];
}

/** Mean colour and the share of strongly coloured pixels in a box. */
export function boxColour(image, left, top, width, height) {
  let r = 0, g = 0, b = 0, coloured = 0, count = 0;
  for (let y = Math.max(0, Math.floor(top)); y < Math.min(image.height, top + height); ++y)
    for (let x = Math.max(0, Math.floor(left)); x < Math.min(image.width, left + width); ++x) {
      const [pr, pg, pb] = pixel(image, x, y);
      r += pr; g += pg; b += pb; ++count;
      if (Math.max(pr, pg, pb) - Math.min(pr, pg, pb) > 60) ++coloured;
    }
  return count ? { mean: [r / count, g / count, b / count], coloured: coloured / count } : { mean: [0, 0, 0], coloured: 0 };
}

/** The share of pixels where two pictures of one size differ by more than threshold in a channel. */
export function differingShare(a, b, threshold) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let o = 0; o < a.rgba.length; o += 4)
    if (Math.abs(a.rgba[o] - b.rgba[o]) > threshold || Math.abs(a.rgba[o + 1] - b.rgba[o + 1]) > threshold ||
        Math.abs(a.rgba[o + 2] - b.rgba[o + 2]) > threshold)
      ++differing;
  return differing / (a.width * a.height);
}
