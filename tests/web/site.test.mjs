// Putting the page together: which pack each asset goes in, the header-only stand-ins of
// pictures that come later, and rebuilds that follow the asset folder (a file added, changed
// or removed) while leaving unchanged files alone. A small asset folder in a temporary folder.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

import { LATER_CHUNK, buildSite, laterPicture, packFor } from "../../apps/web/site.mjs";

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
    ["sfx/tilePlace.mp3", "menus"],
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
