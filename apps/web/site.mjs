// Puts the page together from the linked code, the generated assets and the page's own files.
//
//   node apps/web/site.mjs --code DIR --assets DIR --strings DIR --page DIR --out SITE [--screenshots DIR]
//
// - The code (numbrel.js, numbrel.wasm) and the data packs get content-hashed names, so a server
//   can let browsers keep them for good; index.html names them and is the only file a new build
//   changes under an old name (with the service worker and the manifest).
// - The data is cut into packs by when the game needs it (see packFor): the first pack holds what
//   the game reads at launch and the splash draws; "menus" holds the menus' and the first level's
//   art and the sounds of its first moments, which the splash waits for; "music" comes last and
//   each track starts when it is there. A picture that ships later is present in the first pack as its header alone (the
//   engine reads headers at launch and pixels when first drawn); a sound as an empty file.
//   "sounds" (the effects beyond the few the first moments play) follows "menus" without
//   holding the splash, so a slow line reaches the menus sooner. The texts: English in the
//   first pack, every other language's table in a pack of its own ("text-de", ...), which the
//   page fetches beside the first pack for the player's language and after the others for the rest.
// - Pictures are written again for the page in a form that downloads faster (see pngpack.mjs:
//   a palette of at most 256 colours where pngquant keeps them close, else a lossless rewrite), their pixels
//   stored uncompressed, since the pack around them is sent brotli-compressed, which packs them
//   tighter than deflate. Sounds are encoded again at a phone speaker's rate (pageSound). The
//   asset folder itself is left as it is; the rewrites are kept by their input's hash beside
//   the site (SITE-cache).
// - Files that compress (the code, the first and menus packs) also get a brotli copy (NAME.br)
//   for the server to send to browsers that take it.
// - Everything is read afresh on every run, so a file added to, changed in or removed from the
//   asset folder is in the packs of the next build; files whose bytes are unchanged are left
//   untouched (same name, same time), and files of earlier builds are removed.
import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, relative, sep } from "node:path";
import { brotliCompressSync, constants as zlib } from "node:zlib";

import { decodeRgba, pngChunk, smallestPng } from "./pngpack.mjs";

/** The pack a generated asset belongs in (path relative to the asset folder, "/"-separated), or null to leave it out. */
export function packFor(path) {
  // The browser draws outline-font texts with its own fonts; the icons are the page's own.
  if (/\.(ttf|otf)$/i.test(path) || path.endsWith(".stamp") || path.startsWith("web/")) return null;
  if (/^sfx\/(intro|general\d+|panic|detonator)\.mp3$/.test(path)) return "music";
  // A button's click and a tile's moves come with the menus; the other effects just after.
  if (/^sfx\/(button|tilePlace|tileSlide|tileRebound)\.mp3$/.test(path)) return "menus";
  if (path.startsWith("sfx/")) return "sounds";
  // Pictures the splash does not draw: the font pages and the skeletons' atlas page.
  if (isPicture(path) && !FIRST_PICTURES.has(path)) return "menus";
  return "first";
}
const FIRST_PICTURES = new Set(["common/sprites.png"]); // the splash's background, frame and logo
const isPicture = (path) => /\.(png|pvr\.ccz)$/.test(path);

// The packs in the order they are fetched; `holdsSplash` ones are waited for before the menus.
export const PACKS = [
  { name: "first", holdsSplash: true },
  { name: "menus", holdsSplash: true },
  { name: "sounds", holdsSplash: false },
  { name: "music", holdsSplash: false },
];

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
/** The private chunk of a picture whose pixels come later; it holds the picture's path. */
export const LATER_CHUNK = "nbLa";

const chunk = pngChunk;

/**
 * The header-only stand-in of a picture: its signature and header chunk, the chunk naming where
 * its pixels will be, an empty data chunk and the end. Throws on a file that does not start
 * with a PNG header.
 */
export function laterPicture(bytes, pagePath) {
  if (bytes.length < 33 || !bytes.subarray(0, 8).equals(PNG_SIGNATURE) || bytes.toString("latin1", 12, 16) !== "IHDR")
    throw new Error(`${pagePath}: not a PNG file with its header first`);
  return Buffer.concat([bytes.subarray(0, 33), chunk(LATER_CHUNK, Buffer.from(pagePath, "utf8")),
                        chunk("IDAT", Buffer.alloc(0)), chunk("IEND", Buffer.alloc(0))]);
}

const hashOf = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

function walk(dir, base = dir, out = []) {
  for (const name of readdirSync(dir).sort()) {
    const file = join(dir, name);
    const info = statSync(file);
    if (info.isDirectory()) walk(file, base, out);
    else if (info.isFile()) out.push(relative(base, file).split(sep).join("/"));
  }
  return out;
}

/**
 * The packs for an asset folder and a strings folder: { name: { files: [[path, offset, size]], bytes } }.
 * Paths are the page's own (/assets/..., /strings/...).
 */
export function buildPacks(assetsDir, stringsDir, picture = (bytes) => bytes, sound = (bytes) => bytes) {
  const entries = Object.fromEntries(PACKS.map(({ name }) => [name, []]));
  for (const path of walk(assetsDir)) {
    const pack = packFor(path);
    if (!pack) continue;
    const bytes = readFileSync(join(assetsDir, path));
    const shipped = isPicture(path) ? picture(bytes, path) : /\.mp3$/.test(path) ? sound(bytes, path) : bytes;
    entries[pack].push({ pagePath: `/assets/${path}`, bytes: shipped });
  }
  // English (every table's fallback) comes first; each other language's table is a small pack
  // of its own, fetched beside the first pack for the player's language and later for the rest.
  const texts = [];
  for (const path of walk(stringsDir)) {
    const entry = { pagePath: `/strings/${path}`, bytes: readFileSync(join(stringsDir, path)) };
    const table = /^([A-Za-z]{2,3}(-[A-Za-z]{4})?)\.txt$/.exec(path)?.[1];
    if (!table || table === "en") entries.first.push(entry);
    else texts.push({ name: `text-${table}`, table, entries: [entry] });
  }
  // Stand-ins for what comes later, so the game finds every name at launch.
  for (const { name: pack } of PACKS.slice(1))
    for (const { pagePath, bytes } of entries[pack])
      entries.first.push({ pagePath, bytes: isPicture(pagePath) ? laterPicture(bytes, pagePath) : Buffer.alloc(0) });
  const packs = {};
  const put = (name, list, extra = {}) => {
    const files = [];
    let offset = 0;
    for (const { pagePath, bytes } of list) {
      files.push([pagePath, offset, bytes.length]);
      offset += bytes.length;
    }
    packs[name] = { files, bytes: Buffer.concat(list.map((e) => e.bytes)), ...extra };
  };
  for (const { name } of PACKS) put(name, entries[name]);
  for (const { name, table, entries: list } of texts) put(name, list, { table });
  return packs;
}

// How pictures are rewritten; a change here is a new key for every cached rewrite.
const PICTURE_RECIPE = "pngquant --quality=80-95 --speed 1 --nofs 256; pngpack 2, stored";
let quantizerMissing = false;

/** The picture quantized to a palette by pngquant, or null when it cannot keep it close. */
function quantized(bytes, path) {
  if (quantizerMissing) return null;
  const run = spawnSync("pngquant", ["--quality=80-95", "--speed", "1", "--nofs", "--strip", "256", "-"],
                        { input: bytes, maxBuffer: 256 * 1024 * 1024 });
  if (run.error) {
    quantizerMissing = true;
    console.warn(`site: pngquant did not run (${run.error.code || run.error.message}; apt-get install pngquant): ` +
                 "pictures are only rewritten losslessly");
    return null;
  }
  // 98: it would not be smaller, 99: it would not be close enough; the picture stays lossless.
  if (run.status !== 0) {
    if (run.status !== 98 && run.status !== 99) console.warn(`site: pngquant refused ${path} (status ${run.status})`);
    return null;
  }
  return run.stdout;
}

/** What `make` gives for bytes, kept in the cache folder by the recipe and the bytes' hash. */
function cachedBy(recipe, bytes, cacheDir, extension, make) {
  const key = createHash("sha256").update(recipe).update(bytes).digest("hex").slice(0, 32);
  const cached = cacheDir && join(cacheDir, `${key}.${extension}`);
  if (cached && existsSync(cached)) return readFileSync(cached);
  const made = make();
  if (cached) {
    mkdirSync(cacheDir, { recursive: true });
    writeFileSync(`${cached}.tmp`, made);
    renameSync(`${cached}.tmp`, cached);
  }
  return made;
}

// A phone's speaker plays one channel of little more than voice's range: 48 kbit/s mono (at
// 32 kHz, as LAME picks for that rate) is half of what the desktop's files carry.
const SOUND_ARGUMENTS = ["--quiet", "--mp3input", "-b", "48", "-m", "m"];
const SOUND_RECIPE = `lame ${SOUND_ARGUMENTS.join(" ")}`;
let encoderMissing = false;

/** A sound as the page ships it: encoded again at the phone's rate, or as it is when that fails. */
export function pageSound(bytes, path, cacheDir) {
  if (encoderMissing || bytes.length === 0) return bytes;
  return cachedBy(SOUND_RECIPE, bytes, cacheDir, "mp3", () => {
    // Through files, so LAME can go back and write its tag (the encoder's delay and padding).
    const folder = mkdtempSync(join(tmpdir(), "numbrel-sound-"));
    try {
      writeFileSync(join(folder, "in.mp3"), bytes);
      const run = spawnSync("lame", [...SOUND_ARGUMENTS, join(folder, "in.mp3"), join(folder, "out.mp3")]);
      if (run.error) {
        encoderMissing = true;
        console.warn(`site: lame did not run (${run.error.code || run.error.message}; apt-get install lame): ` +
                     "sounds are shipped as the desktop's");
        return bytes;
      }
      const out = run.status === 0 && existsSync(join(folder, "out.mp3")) ? readFileSync(join(folder, "out.mp3")) : null;
      if (!out || out.length === 0) {
        console.warn(`site: lame could not encode ${path} again (status ${run.status}); shipped as it is`);
        return bytes;
      }
      return out.length < bytes.length ? out : bytes;
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
}

/** The picture as the page ships it: the smallest of its lossless rewrite and its palette form. */
export function pagePicture(bytes, path, cacheDir) {
  return cachedBy(PICTURE_RECIPE, bytes, cacheDir, "png", () => shrinkPicture(bytes, path));
}

function shrinkPicture(bytes, path) {
  // Every pack that holds pictures is sent brotli-compressed: their pixels are stored as they are.
  const stored = { stored: true };
  let best = smallestPng(bytes, stored);
  const original = decodeRgba(bytes);
  const palette = original && quantized(bytes, path);
  if (palette) {
    const small = smallestPng(palette, stored);
    const decoded = decodeRgba(small);
    if (decoded && decoded.width === original.width && decoded.height === original.height) best = small;
  }
  return best;
}

// What a browser takes compressed: a brotli copy beside it, made once per content-hashed name.
const BROTLI = { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_LGWIN]: 24 } };
function brotliBeside(out, name, bytes) {
  const file = join(out, `${name}.br`);
  if (existsSync(file)) return true;
  const packed = brotliCompressSync(bytes, { ...BROTLI, params: { ...BROTLI.params, [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  if (packed.length > bytes.length * 0.9) return false;
  writeFileSync(`${file}.tmp`, packed);
  renameSync(`${file}.tmp`, file);
  return true;
}

function writeIfChanged(file, bytes) {
  if (existsSync(file) && readFileSync(file).equals(bytes)) return false;
  writeFileSync(file, bytes);
  return true;
}

function argumentsOf(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!/^--(code|assets|strings|page|out|screenshots)$/.test(argv[i]) || argv[i + 1] === undefined)
      throw new Error(`unknown argument '${argv[i]}'`);
    options[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of ["code", "assets", "strings", "page", "out"])
    if (!options[name]) throw new Error(`--${name} is missing`);
  return options;
}

/** The width and height of a PNG file's bytes. */
function pngSize(bytes) {
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

export function buildSite({ code, assets, strings, page, out, screenshots }) {
  mkdirSync(out, { recursive: true });
  const written = new Set();
  const put = (name, bytes) => {
    writeIfChanged(join(out, name), bytes);
    written.add(name);
  };
  const hashed = (stem, extension, bytes, compresses = false) => {
    const name = `${stem}.${hashOf(bytes)}.${extension}`;
    put(name, bytes);
    if (compresses && brotliBeside(out, name, bytes)) written.add(`${name}.br`);
    return name;
  };
  const cache = join(dirname(out), `${basename(out)}-cache`);

  const js = readFileSync(join(code, "numbrel.js"));
  const wasm = readFileSync(join(code, "numbrel.wasm"));
  const build = {
    js: hashed("numbrel", "js", js, true),
    wasm: hashed("numbrel", "wasm", wasm, true),
    sizes: { js: js.length, wasm: wasm.length },
    packs: [],
  };
  const picture = (bytes, path) => pagePicture(bytes, path, cache);
  const sound = (bytes, path) => pageSound(bytes, path, cache);
  for (const [name, pack] of Object.entries(buildPacks(assets, strings, picture, sound))) {
    const kind = PACKS.find((p) => p.name === name);
    // Texts and stored pixels compress; sounds do not.
    const compresses = name === "first" || name === "menus" || Boolean(pack.table);
    const entry = { name, file: hashed(`numbrel-${name}`, "data", pack.bytes, compresses), size: pack.bytes.length,
                    holdsSplash: Boolean(kind?.holdsSplash), files: pack.files };
    if (pack.table) entry.table = pack.table;
    build.packs.push(entry);
  }

  // The icons, drawn by the asset generator; their names stay, the server revalidates them.
  const icons = existsSync(join(assets, "web")) ? readdirSync(join(assets, "web")).filter((n) => n.endsWith(".png")).sort() : [];
  for (const icon of icons) put(icon, readFileSync(join(assets, "web", icon)));

  // The version names every file a visit needs: a change to any of them is a new version.
  const precache = ["./", "manifest.webmanifest", ...icons, build.js, build.wasm, ...build.packs.map((p) => p.file)];
  build.version = hashOf(Buffer.from(precache.join("\n") + readFileSync(join(page, "index.html"), "utf8")));

  const template = (name, marker, value) => {
    const text = readFileSync(join(page, name), "utf8");
    if (!text.includes(marker)) throw new Error(`${name} has no ${marker}`);
    return Buffer.from(text.replace(marker, () => value), "utf8");
  };
  // The page's script only needs where each file is; the list of a pack's files goes with it.
  // Inside a script element no "<" may close it, whatever a file is called.
  put("index.html", template("index.html", "/*@BUILD@*/null", JSON.stringify(build).replace(/</g, "\\u003c")));
  // The packs after the first are fetched by the page after its first frame, when the first
  // worker is being installed: that worker leaves them to the page.
  const later = build.packs.slice(1).map((p) => p.file);
  put("sw.js", template("sw.js", "/*@PRECACHE@*/null", JSON.stringify({ version: build.version, files: precache, later })));
  // The install offer's pictures, when the screenshot script has taken them from the game.
  const manifest = JSON.parse(readFileSync(join(page, "manifest.webmanifest"), "utf8"));
  const shots = screenshots && existsSync(screenshots)
    ? readdirSync(screenshots).filter((n) => /^screenshot-[a-z0-9-]+\.png$/.test(n)).sort() : [];
  if (shots.length) {
    manifest.screenshots = shots.map((name) => {
      const bytes = readFileSync(join(screenshots, name));
      put(name, bytes);
      const [width, height] = pngSize(bytes);
      return { src: name, sizes: `${width}x${height}`, type: "image/png", form_factor: "narrow",
               label: `Numbrel: ${name.slice("screenshot-".length, -4)}` };
    });
  }
  put("manifest.webmanifest", Buffer.from(JSON.stringify(manifest, null, 2) + "\n"));

  for (const name of readdirSync(out))
    if (!written.has(name) && statSync(join(out, name)).isFile()) rmSync(join(out, name));
  return build;
}

if (process.argv[1] && basename(process.argv[1]) === "site.mjs") {
  try {
    const build = buildSite(argumentsOf(process.argv.slice(2)));
    const sizes = build.packs.map((p) => `${p.name} ${p.size} B`).join(", ");
    console.log(`site: ${build.js}, ${build.wasm}; packs ${sizes}; version ${build.version}`);
  } catch (error) {
    console.error(`site: ${error.message}`);
    process.exit(1);
  }
}
