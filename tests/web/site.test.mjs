// Putting the page together: which pack each asset goes in, the header-only stand-ins of
// pictures that come later, and rebuilds that follow the asset folder (a file added, changed
// or removed) while leaving unchanged files alone. A small asset folder in a temporary folder.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, deflateSync } from "node:zlib";

import { decodeRgba, pngChunk, smallestPng } from "../../apps/web/pngpack.mjs";
import { LATER_CHUNK, buildSite, laterPicture, packFor, pagePicture } from "../../apps/web/site.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const PAGE = join(here, "../../apps/web/page");

// A real (tiny) PNG: 3x2 RGBA.
function png(width, height) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4, "latin1");
    return Buffer.concat([head, data, Buffer.alloc(4)]); // checksums are not what is tested here
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const rows = Buffer.alloc((width * 4 + 1) * height, 0x7f);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

let folder, assets, strings, code, out;

before(() => {
  folder = mkdtempSync(join(tmpdir(), "numbrel-site-"));
  [assets, strings, code, out] = ["assets", "strings", "code", "site"].map((n) => join(folder, n));
  for (const dir of ["common", "fonts", "sfx", "json", "web"]) mkdirSync(join(assets, dir), { recursive: true });
  mkdirSync(strings);
  mkdirSync(code);
  writeFileSync(join(assets, "common/sprites.png"), png(3, 2));
  writeFileSync(join(assets, "common/sprites.plist"), "<plist/>");
  writeFileSync(join(assets, "fonts/11FontShadow.png"), png(4, 4));
  writeFileSync(join(assets, "fonts/11FontShadow.fnt"), "info face=x");
  writeFileSync(join(assets, "fonts/DejaVuSans-Bold.ttf"), "outline font");
  writeFileSync(join(assets, "sfx/tilePlace.mp3"), "place");
  writeFileSync(join(assets, "sfx/intro.mp3"), "intro music");
  writeFileSync(join(assets, "json/spine.pvr.ccz"), png(5, 5));
  writeFileSync(join(assets, "web/icon-192.png"), png(1, 1));
  writeFileSync(join(assets, ".stamp"), "");
  writeFileSync(join(strings, "en.txt"), "HELLO=Hello");
  writeFileSync(join(code, "numbrel.js"), "// code");
  writeFileSync(join(code, "numbrel.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d]));
});

after(() => rmSync(folder, { recursive: true, force: true }));

const build = () => buildSite({ code, assets, strings, page: PAGE, out });
const packOf = (b, name) => b.packs.find((p) => p.name === name);
/** A pack's files as { path: bytes } read back from the built site. */
function filesOf(b, name) {
  const pack = packOf(b, name);
  const bytes = readFileSync(join(out, pack.file));
  return Object.fromEntries(pack.files.map(([path, offset, size]) => [path, bytes.subarray(offset, offset + size)]));
}

describe("packs", () => {
  const cases = [
    ["common/sprites.png", "first"], // the splash draws it
    ["common/sprites.plist", "first"],
    ["fonts/11FontShadow.fnt", "first"],
    ["json/tile.skel", "first"],
    ["fonts/11FontShadow.png", "menus"],
    ["json/spine.pvr.ccz", "menus"],
    ["sfx/tilePlace.mp3", "menus"], // the first moments' effects come with the menus
    ["sfx/button.mp3", "menus"],
    ["sfx/7.mp3", "sounds"], // the other effects just after them
    ["sfx/levelWin.mp3", "sounds"],
    ["sfx/intro.mp3", "music"],
    ["sfx/general3.mp3", "music"],
    ["sfx/detonator.mp3", "music"],
    ["fonts/DroidSansFallback.ttf", null], // the browser draws outline texts itself
    ["web/icon-192.png", null], // the page's own
    [".stamp", null],
  ];
  for (const [path, pack] of cases)
    test(`${path} goes in ${pack ?? "no pack"}`, () => assert.equal(packFor(path), pack));

  test("what comes later is in the first pack as a stand-in, and whole in its own", () => {
    const b = build();
    const first = filesOf(b, "first"), menus = filesOf(b, "menus"), music = filesOf(b, "music");
    assert.deepEqual(first["/assets/common/sprites.png"], readFileSync(join(assets, "common/sprites.png")));
    assert.deepEqual(first["/strings/en.txt"], Buffer.from("HELLO=Hello"));
    assert.deepEqual(menus["/assets/sfx/tilePlace.mp3"], Buffer.from("place"));
    assert.deepEqual(music["/assets/sfx/intro.mp3"], Buffer.from("intro music"));
    assert.equal(first["/assets/sfx/intro.mp3"].length, 0, "a sound's stand-in is empty");
    const stand = first["/assets/fonts/11FontShadow.png"];
    assert.ok(stand.length < 100 && stand.includes(LATER_CHUNK));
    assert.ok(stand.includes("/assets/fonts/11FontShadow.png"), "the stand-in names its file");
    assert.deepEqual(menus["/assets/fonts/11FontShadow.png"], readFileSync(join(assets, "fonts/11FontShadow.png")));
    const everything = [first, menus, music].flatMap((f) => Object.keys(f));
    assert.ok(!everything.some((p) => p.endsWith(".ttf") || p.includes("/web/") || p.endsWith(".stamp")), everything.join(" "));
    assert.ok(readdirSync(out).includes("icon-192.png"));
  });
});

test("English is in the first pack, and every other language's table in a small pack of its own", () => {
  const tables = mkdtempSync(join(tmpdir(), "numbrel-strings-"));
  const there = mkdtempSync(join(tmpdir(), "numbrel-site-texts-"));
  try {
    const texts = { "en.txt": "HELLO = Hello", "de.txt": "HELLO = Hallo", "zh-Hant.txt": "HELLO = 你好", "glossary.txt": "words" };
    for (const [name, text] of Object.entries(texts)) writeFileSync(join(tables, name), text);
    const b = buildSite({ code, assets, strings: tables, page: PAGE, out: there });
    const read = (pack) => {
      const bytes = readFileSync(join(there, pack.file));
      return Object.fromEntries(pack.files.map(([path, offset, size]) => [path, bytes.subarray(offset, offset + size).toString()]));
    };
    const first = read(b.packs[0]);
    assert.equal(first["/strings/en.txt"], "HELLO = Hello");
    assert.equal(first["/strings/glossary.txt"], "words");
    assert.equal(first["/strings/de.txt"], undefined, "another language's table in the first pack");
    for (const [table, text] of [["de", "HELLO = Hallo"], ["zh-Hant", "HELLO = 你好"]]) {
      const pack = b.packs.find((p) => p.table === table);
      assert.ok(pack, `no pack for ${table}`);
      assert.equal(pack.holdsSplash, false);
      assert.deepEqual(read(pack), { [`/strings/${table}.txt`]: text });
    }
    // The first worker leaves them to the page, which fetches each as it needs it.
    const worker = readFileSync(join(there, "sw.js"), "utf8");
    for (const pack of b.packs.filter((p) => p.table)) assert.ok(worker.includes(pack.file));
  } finally {
    rmSync(tables, { recursive: true, force: true });
    rmSync(there, { recursive: true, force: true });
    rmSync(`${there}-cache`, { recursive: true, force: true });
  }
});

describe("header-only pictures", () => {
  test("keep the signature and header chunk, name their file, and hold no pixels", () => {
    const whole = png(7, 3);
    const stand = laterPicture(whole, "/assets/x.png");
    assert.deepEqual(stand.subarray(0, 33), whole.subarray(0, 33));
    const chunks = [];
    for (let at = 8; at < stand.length; ) {
      const length = stand.readUInt32BE(at);
      chunks.push([stand.toString("latin1", at + 4, at + 8), stand.toString("utf8", at + 8, at + 8 + length)]);
      at += 12 + length;
    }
    // The engine's header reader wants a data chunk before the end: an empty one.
    assert.deepEqual(chunks.map(([type]) => type), ["IHDR", LATER_CHUNK, "IDAT", "IEND"]);
    assert.equal(chunks[1][1], "/assets/x.png");
    assert.equal(chunks[2][1], "");
  });

  test("refuse what is not a PNG with its header first", () => {
    for (const bytes of [Buffer.from("not a picture at all, but long enough to be one"), png(2, 2).subarray(0, 20)])
      assert.throws(() => laterPicture(bytes, "/assets/bad.png"), /not a PNG/);
  });
});

describe("rebuilds follow the asset folder", () => {
  test("an unchanged folder changes nothing", () => {
    const a = build();
    const times = Object.fromEntries(readdirSync(out).map((n) => [n, statSync(join(out, n)).mtimeMs]));
    const b = build();
    assert.deepEqual(b, a);
    for (const name of readdirSync(out)) assert.equal(statSync(join(out, name)).mtimeMs, times[name], name);
  });

  const steps = [
    ["added", () => writeFileSync(join(assets, "json/new.skel"), "new skeleton"), "first", "/assets/json/new.skel", "new skeleton"],
    ["changed", () => writeFileSync(join(assets, "sfx/tilePlace.mp3"), "louder"), "menus", "/assets/sfx/tilePlace.mp3", "louder"],
    ["removed", () => unlinkSync(join(assets, "sfx/intro.mp3")), "music", "/assets/sfx/intro.mp3", undefined],
  ];
  for (const [what, change, pack, path, expected] of steps)
    test(`a file ${what} is in the next build's pack (under a new name), and only that pack changes`, () => {
      const a = build();
      change();
      const b = build();
      const got = filesOf(b, pack)[path];
      assert.equal(got === undefined ? undefined : got.toString(), expected);
      if (what === "removed") assert.equal(filesOf(b, "first")[path], undefined, "its stand-in stayed behind");
      assert.notEqual(packOf(b, pack).file, packOf(a, pack).file);
      for (const other of b.packs.filter((p) => p.name !== pack && p.name !== "first"))
        assert.equal(other.file, packOf(a, other.name).file, `${other.name} changed too`);
      // The old file is gone; the page names the new one.
      assert.ok(!readdirSync(out).includes(packOf(a, pack).file));
      assert.ok(readFileSync(join(out, "index.html"), "utf8").includes(packOf(b, pack).file));
      assert.notEqual(b.version, a.version, "the service worker would not see a new build");
    });
});

// --- The pictures as the page ships them ---------------------------------------------------------

/** A valid RGBA PNG of the given pixels (a function of x and y giving [r, g, b, a]). */
function rgbaPng(width, height, pixel, { interlaced = false } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  header[12] = interlaced ? 1 : 0;
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) Buffer.from(pixel(x, y)).copy(rows, y * (width * 4 + 1) + 1 + x * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngChunk("IHDR", header),
                        pngChunk("IDAT", deflateSync(rows)), pngChunk("IEND", Buffer.alloc(0))]);
}
const colourType = (png) => png[25];

describe("pictures rewritten without loss", () => {
  // What the rewrite may choose for each; whatever it picks must give back every pixel.
  const cases = [
    ["a white font page (one colour, every alpha)", (x, y) => [255, 255, 255, (x * 7 + y * 13) & 255], [3, 4]],
    ["an opaque grey ramp", (x, y) => [x * 4, x * 4, x * 4, 255], [0, 3]],
    ["few colours, shadows under transparent pixels kept apart", (x, y) =>
      x < 8 ? [20, 20, 40, 0] : x < 16 ? [0, 0, 0, 0] : x < 24 ? [200, 10, 10, 128] : [10, 200, 10, 255], [3]],
    ["more than 256 colours", (x, y) => [x * 4, y * 4, (x * y) & 255, 255 - x], [6]],
    ["opaque, more than 256 colours", (x, y) => [x * 4, y * 4, (x ^ y) * 4, 255], [2]],
  ];
  for (const [what, pixel, types] of cases)
    for (const stored of [false, true])
      test(`${what}${stored ? ", stored for a brotli pack" : ""}`, () => {
        const original = rgbaPng(64, 64, pixel);
        const rewritten = smallestPng(original, { stored });
        assert.ok(types.includes(colourType(rewritten)) || rewritten === original, `colour type ${colourType(rewritten)}`);
        assert.deepEqual(decodeRgba(rewritten), decodeRgba(original));
        if (!stored) assert.ok(rewritten.length <= original.length);
      });

  test("a picture it cannot read is kept byte for byte", () => {
    const damaged = Buffer.from(rgbaPng(8, 8, () => [1, 2, 3, 4]));
    damaged[damaged.length - 20] ^= 0xff; // inside the image data: its checksum no longer holds
    const unreadable = [png(4, 4) /* no checksums */, damaged, rgbaPng(8, 8, () => [1, 2, 3, 4], { interlaced: true }),
                        Buffer.from("not a picture")];
    for (const bytes of unreadable) assert.equal(smallestPng(bytes), bytes);
  });
});

describe("pictures for the page", () => {
  let cache;
  before(() => { cache = mkdtempSync(join(tmpdir(), "numbrel-pictures-")); });
  after(() => rmSync(cache, { recursive: true, force: true }));

  test("a picture of many colours goes to a palette that stays close, and is kept for the next build", () => {
    // Smooth ramps under a soft edge, as the sheets have: pngquant keeps these close.
    const original = rgbaPng(96, 96, (x, y) => [x * 2, 100 + y, 255 - x * 2, Math.min(255, (x + y) * 3)]);
    const shipped = pagePicture(original, "common/test.png", cache);
    assert.equal(colourType(shipped), 3, "not a palette: is pngquant installed (apt-get install pngquant)?");
    const [a, b] = [decodeRgba(original), decodeRgba(shipped)];
    assert.deepEqual([b.width, b.height], [a.width, a.height]);
    let error = 0;
    for (let i = 0; i < a.rgba.length; ++i) error += Math.abs(a.rgba[i] - b.rgba[i]);
    assert.ok(error / a.rgba.length < 3, `mean error ${error / a.rgba.length} of 255`);
    assert.equal(readdirSync(cache).length, 1);
    assert.deepEqual(pagePicture(original, "common/test.png", cache), shipped);
    assert.equal(readdirSync(cache).length, 1);
  });
});

describe("brotli copies", () => {
  let root, site;
  before(() => {
    root = mkdtempSync(join(tmpdir(), "numbrel-brotli-"));
    cpSync(assets, join(root, "assets"), { recursive: true });
    mkdirSync(join(root, "code"));
    writeFileSync(join(root, "code", "numbrel.js"), "function game() { return 'the game'; }\n".repeat(500));
    writeFileSync(join(root, "code", "numbrel.wasm"), Buffer.alloc(20000, 1));
    site = join(root, "site");
  });
  after(() => rmSync(root, { recursive: true, force: true }));
  const buildHere = () => buildSite({ code: join(root, "code"), assets: join(root, "assets"), strings, page: PAGE, out: site });

  test("the code's are made beside it, hold its bytes, and go with it when it changes", () => {
    const a = buildHere();
    for (const name of [a.js, a.wasm])
      assert.deepEqual(brotliDecompressSync(readFileSync(join(site, `${name}.br`))), readFileSync(join(site, name)), name);
    for (const pack of a.packs.filter((p) => p.name === "sounds" || p.name === "music"))
      assert.ok(!readdirSync(site).includes(`${pack.file}.br`), `${pack.name} has a copy that gains nothing`);
    writeFileSync(join(root, "code", "numbrel.js"), "function game() { return 'the new game'; }\n".repeat(500));
    const b = buildHere();
    assert.ok(readdirSync(site).includes(`${b.js}.br`));
    assert.ok(!readdirSync(site).includes(`${a.js}.br`), "the old code's copy stayed");
    assert.ok(readdirSync(site).includes(`${a.wasm}.br`), "an unchanged file's copy went");
  });
});
