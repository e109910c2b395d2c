// The browser build end to end, in headless Chromium driven by playwright-core: the page is
// served from this machine, played by touch on a phone-sized screen at device scale 3, looked at
// in a screenshot, reloaded to see that a setting changed by touch was kept, drawn again after
// the browser took its WebGL context away and gave it back, turned to landscape and back; then,
// each in a browser context of its own: a second visit and an offline reload (the service worker
// and the HTTP cache), two tabs sharing the progress, the page installable, play by keys alone, a
// game in progress kept across a hidden page's end, and the messages of a browser without WebGL
// or a page whose code does not load.
//
//   NUMBREL_WEB_SITE   the built page (default build-web/site)
//   NUMBREL_CHROMIUM   the browser (default: chromium on PATH)
//   NUMBREL_WEB_REPORT where to write the measured figures as JSON (optional)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { accessSync, constants, cpSync, existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { gzipSync } from "node:zlib";
import { readFileSync } from "node:fs";
import { delimiter, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

import { startServer } from "../../apps/web/serve.mjs";
import { boxColour, decodeScreenshot, differingShare } from "./screenshot.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.NUMBREL_WEB_SITE || join(here, "../../build-web/site"));
const { chromium } = createRequire(join(here, "package.json"))("playwright-core");

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 }; // CSS pixels, as a mid-size phone
const DRAWN_SCALE = 2; // device pixels per CSS pixel the page draws at, at most
const SLOW = 20000; // ms; a software-rendered first load is not quick

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(delimiter))
    for (const name of names) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  return null;
}

let server, browser, context, page, cdp, origin, executablePath;
const consoleLines = [];
const figures = {};

before(async () => {
  assert.ok(existsSync(join(site, "index.html")), `no built page in ${site} (scripts/web --build-only)`);
  executablePath = process.env.NUMBREL_CHROMIUM || findOnPath(["chromium", "chromium-browser"]);
  assert.ok(executablePath, "no chromium on PATH (set NUMBREL_CHROMIUM)");
  server = await startServer({ root: site, host: "127.0.0.1", port: 0, quiet: true });
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
  context = await phoneContext(browser);
  page = await context.newPage();
  watchConsole(page);
  cdp = await context.newCDPSession(page);
});

function launch(extraArgs = []) {
  return chromium.launch({
    executablePath,
    headless: true,
    // Playwright lets pages play sound untouched; the test wants the browser's real rule.
    ignoreDefaultArgs: ["--autoplay-policy=no-user-gesture-required"],
    // The machine's network is closed: no background connections, updates or sync.
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-quic", "--disable-default-apps", ...extraArgs],
  });
}

function phoneContext(inBrowser, options = {}) {
  return inBrowser.newContext({
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
    ...options,
  });
}

function watchConsole(aPage, tag = "") {
  aPage.on("console", (message) => consoleLines.push(`${tag}${message.type()}: ${message.text()}`));
  aPage.on("pageerror", (error) => consoleLines.push(`${tag}pageerror: ${error.message}`));
}

after(async () => {
  if (process.env.NUMBREL_WEB_REPORT) writeFileSync(process.env.NUMBREL_WEB_REPORT, JSON.stringify(figures, null, 2) + "\n");
  if (Object.keys(figures).length) console.log(`# figures: ${JSON.stringify(figures)}`);
  await browser?.close();
  await new Promise((done) => (server ? server.close(done) : done()));
});

// Reads run through the protocol without a user gesture: Playwright's own evaluate counts as
// one, and the page must not be let off the browser's rule that sound waits for a touch.
async function evaluate(expression, session = cdp) {
  const { result, exceptionDetails } = await session.send("Runtime.evaluate",
    { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
  return result.value;
}
const dump = (session = cdp) => evaluate("window.numbrelDump ? window.numbrelDump() : null", session);

async function waitFor(what, check, timeout = SLOW, session = cdp) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeout) {
    last = await dump(session).catch(() => null); // a page being reloaded has no answer
    if (last && check(last)) return last;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.fail(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 600)}\n` +
              consoleLines.slice(-15).join("\n"));
}

// Game points (origin bottom left) to CSS pixels of the page, through the canvas's letterbox.
async function toPage(state, [x, y], session = cdp) {
  const rect = await evaluate(`(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  })()`, session);
  const [gameWidth, gameHeight] = state.web.gameSize;
  const scale = Math.min(rect.width / gameWidth, rect.height / gameHeight);
  const offsetX = (rect.width - gameWidth * scale) / 2, offsetY = (rect.height - gameHeight * scale) / 2;
  return { x: rect.left + offsetX + x * scale, y: rect.top + offsetY + (gameHeight - y) * scale };
}

async function tap(state, point, aPage = page, session = cdp) {
  const at = await toPage(state, point, session);
  await aPage.touchscreen.tap(at.x, at.y);
}

// What the page downloaded before its first frame: its own resource timings, so no clock is
// compared with another. Each entry's transferSize counts headers and body as they crossed the
// wire (0 for what came from a cache).
const BYTES_BEFORE_FIRST_FRAME = `(() => {
  const first = window.numbrelDump().web.firstFrameMs;
  const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
  const before = entries.filter((e) => e.responseEnd > 0 && e.responseEnd <= first);
  return { bytes: before.reduce((sum, e) => sum + e.transferSize, 0),
           files: before.map((e) => [e.name.replace(/^.*\\//, "") || "/", e.transferSize]) };
})()`;

// A finger drawn across the screen: down, a few moves a frame apart, up.
async function swipe(state, from, to) {
  const a = await toPage(state, from), b = await toPage(state, to);
  const touch = (type, p) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  await touch("touchStart", a);
  for (let i = 1; i <= 6; ++i) {
    await page.waitForTimeout(16);
    await touch("touchMove", { x: a.x + ((b.x - a.x) * i) / 6, y: a.y + ((b.y - a.y) * i) / 6 });
  }
  await touch("touchEnd", null);
}

// The page told it is hidden or shown, as a phone's browser tells it when the player switches apps.
const setHidden = (hidden, session = cdp) => evaluate(`(() => {
  Object.defineProperty(document, "hidden", { value: ${hidden}, configurable: true });
  Object.defineProperty(document, "visibilityState", { value: "${hidden ? "hidden" : "visible"}", configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
})()`, session);

const boxCentre = ([x, y, width, height]) => [x + width / 2, y + height / 2];

test("the page loads, draws and opens on the splash", async () => {
  const start = Date.now();
  await page.goto(`${origin}/`);
  const state = await waitFor("the first frame", (s) => s.window.frames > 0);
  figures.firstFrameMs = Math.round(state.web.firstFrameMs);
  figures.loadToFirstFrameWallMs = Date.now() - start;
  assert.equal(state.missingAssets, 0);
  // Drawn at device scale 2 on a phone of 3: a third fewer pixels each way, the same layout.
  assert.equal(state.web.pixelRatio, DRAWN_SCALE);
  assert.deepEqual(state.web.gameSize, [PHONE.width * DRAWN_SCALE, PHONE.height * DRAWN_SCALE]);
  assert.deepEqual(await evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]"), [PHONE.width * DRAWN_SCALE, PHONE.height * DRAWN_SCALE]);
  // The loading screen has made way for the game.
  assert.equal(await evaluate("document.getElementById('loading').hidden"), true);
  // A cold first visit: the code and the first pack, not the menus' pictures or the music.
  const before = await evaluate(BYTES_BEFORE_FIRST_FRAME);
  figures.bytesBeforeFirstFrame = before.bytes;
  assert.ok(before.bytes < 1000000, `${before.bytes} bytes before the first frame: ${JSON.stringify(before.files)}`);
  assert.ok(!before.files.some(([name]) => /numbrel-(menus|music)/.test(name)), JSON.stringify(before.files));
  assert.match(state.window.renderer, /WebGL/);
  assert.equal(state.audio.context, "suspended", "no sound before the player touches the page");
});

test("a touch on the splash starts the sound, and level 1 opens", async () => {
  let state = await dump();
  if (state.scene === "splash") await tap(state, [state.web.gameSize[0] / 2, state.web.gameSize[1] / 2]);
  state = await waitFor("the sound to start", (s) => s.audio.context === "running", 5000);
  assert.ok(state.audio.started.includes("intro.mp3"), `sounds started: ${state.audio.started}`);
  state = await waitFor("level 1", (s) => s.scene === "game" && s.game && s.game.levelIndex === 0);
  assert.equal(state.game.ended, false);
});

test("a swipe up by touch places the centre tile in the top row", async () => {
  // The first level is a tutorial: taps move it on until it asks for a swipe up. A tap that
  // moves nothing on (the panel still sliding) is simply tried again.
  let state = await dump();
  for (let taps = 0; taps < 30 && state.game.tutorialStep >= 0 && state.game.tutorialStep < 4; ++taps) {
    await tap(state, state.geometry.boardCentre);
    await page.waitForTimeout(700);
    state = await dump();
  }
  await page.waitForTimeout(700); // the panel settles
  state = await dump();
  const centre = state.game.queue[0].n;
  const slot = state.game.rows.up.findIndex((t) => t.n === 0);
  assert.notEqual(centre, 0);
  assert.ok(slot >= 0, "the top row has room");
  const distance = state.geometry.tileSize[1] * 3;
  const [x, y] = state.geometry.boardCentre;

  // Every frame for a while, whether the slot took the tile: the tutorial's row may make 11
  // and clear again soon after.
  const watching = evaluate(`new Promise((done) => {
    const slot = ${slot}, centre = ${centre};
    const seen = { placed: false, frames: 0 };
    const start = performance.now();
    const look = () => {
      const s = window.numbrelDump();
      ++seen.frames;
      if (s.game && s.game.rows.up[slot].n === centre) seen.placed = true;
      seen.last = s.game && { up: s.game.rows.up.map((t) => t.n), progress: s.game.goalProgress, step: s.game.tutorialStep };
      if (seen.placed || performance.now() - start > 3000) done(seen);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  })`);
  await swipe(state, [x, y], [x, y + distance]);
  const seen = await watching;
  assert.ok(seen.placed, `slot ${slot} of the top row never held ${centre}: ${JSON.stringify(seen.last)}`);
  // The move runs its course (a clear, the tutorial's next words) and hands control back.
  state = await waitFor("the move to end", (s) => s.game.inputEnabled && s.game.tutorialStep !== 4);
  assert.ok(state.game.goalProgress > 0 || state.game.rows.up[slot].n === centre, "the tile counted for nothing");
});

// The board in a screenshot: every slot shows its frame where the game placed it, each row in a
// colour of its own, and the page around the board is left dark.
async function assertBoardDrawn() {
  const state = await dump();
  const image = decodeScreenshot(await page.screenshot());
  const scale = image.width / (await evaluate("window.innerWidth"));
  const [tileWidth, tileHeight] = state.geometry.tileSize;
  const rowColours = {};
  for (const [row, slots] of Object.entries(state.geometry.slots)) {
    assert.equal(slots.length, 7, `${row} row`);
    const means = [];
    for (const point of slots) {
      const at = await toPage(state, point);
      const box = boxColour(image, at.x * scale - (tileWidth * scale) / 4, at.y * scale - (tileHeight * scale) / 4,
                            (tileWidth * scale) / 2, (tileHeight * scale) / 2);
      const ring = boxColour(image, at.x * scale - (tileWidth * scale) / 2, at.y * scale - (tileHeight * scale) / 2,
                             tileWidth * scale, tileHeight * scale);
      assert.ok(ring.coloured > 0.05, `${row} slot at ${point} shows no frame (${JSON.stringify(ring)})`);
      means.push(box.mean);
    }
    rowColours[row] = means.reduce((a, m) => a.map((v, i) => v + m[i] / means.length), [0, 0, 0]);
  }
  // Four rows, four colours.
  const rows = Object.keys(rowColours);
  for (let i = 0; i < rows.length; ++i)
    for (let j = i + 1; j < rows.length; ++j) {
      const d = Math.hypot(...rowColours[rows[i]].map((v, k) => v - rowColours[rows[j]][k]));
      assert.ok(d > 12, `${rows[i]} and ${rows[j]} rows look alike: ${JSON.stringify(rowColours)}`);
    }
  // And the page around the board is not the board: an empty corner has no frame in it.
  const corner = boxColour(image, 0, image.height * 0.9, image.width * 0.1, image.height * 0.05);
  assert.ok(corner.coloured < 0.05, `the screen is coloured everywhere (${JSON.stringify(corner)})`);
}

test("the board is drawn where the game placed it", async () => {
  await page.waitForTimeout(1500); // the cleared row's slots are back in place
  await assertBoardDrawn();
});

test("a setting switched by touch survives a reload", async () => {
  let state = await dump();
  assert.equal(state.app.musicOn, true);
  assert.ok(state.buttons.musicToggle, `no music switch on screen: ${Object.keys(state.buttons)}`);
  const syncsBefore = state.web.storage.syncs;
  await tap(state, boxCentre(state.buttons.musicToggle));
  state = await waitFor("the music to be switched off", (s) => s.app.musicOn === false);
  assert.equal(state.settings.oeerf001, false);
  await waitFor("the settings to reach the browser's storage", (s) => s.web.storage.syncs > syncsBefore && !s.web.storage.dirty);

  await page.reload();
  state = await waitFor("the game after the reload", (s) => s.window.frames > 0 && s.app.languageCode !== undefined);
  assert.equal(state.settings.oeerf001, false, "the switched-off music was not kept");
  assert.equal(state.app.musicOn, false);
  assert.equal(state.web.storage.persistent, true);
});

test("frames keep coming in headless Chromium (figures for the README)", async () => {
  // Long enough that the frames of the load (texture uploads) have left the measured window.
  await page.waitForTimeout(6000);
  const state = await dump();
  const frames = state.web.frames;
  assert.ok(frames.count > 30, `only ${frames.count} frames`);
  figures.meanFrameWorkMs = Number(frames.meanWorkMs.toFixed(2));
  figures.worstFrameWorkMs = Number(frames.worstWorkMs.toFixed(2));
  figures.meanFrameIntervalMs = Number(frames.meanIntervalMs.toFixed(2));
  figures.drawCalls = state.window.drawCalls;
  figures.quads = state.window.quads;
  figures.heapBytes = state.web.heapBytes;
  for (const name of readdirSync(site)) {
    const file = join(site, name);
    if (!statSync(file).isFile()) continue;
    figures[`${name}Bytes`] = statSync(file).size;
    figures[`${name}GzipBytes`] = gzipSync(readFileSync(file), { level: 9 }).length;
  }
  const errors = consoleLines.filter((line) => line.startsWith("pageerror"));
  assert.deepEqual(errors, []);
});

test("a hidden page pauses the game and its sound and writes the store", async () => {
  // Headless Chromium never hides its page by itself: the page is told it is hidden (setHidden).
  let state = await waitFor("a sound to play", (s) => s.audio.sounding.length > 0);
  const syncs = state.web.storage.syncs;
  const time = state.t;
  await setHidden(true);
  state = await waitFor("the game to go to the background", (s) => s.web.background, 5000);
  assert.ok(state.audio.sounding.every((s) => s.state === "paused"), JSON.stringify(state.audio.sounding));
  state = await waitFor("the data to be written", (s) => s.web.storage.syncs > syncs, 5000);
  await page.waitForTimeout(500);
  const pausedAt = (await dump()).t;
  await page.waitForTimeout(500);
  assert.equal((await dump()).t, pausedAt, "the game's clock ran on in the background");
  await setHidden(false);
  state = await waitFor("the game to come back", (s) => !s.web.background && s.t > pausedAt, 5000);
  assert.ok(state.audio.sounding.some((s) => s.state === "playing"));
  assert.ok(state.t > time);
});

test("a lost WebGL context pauses the game, and once it is back the board is drawn again", async () => {
  // The browser takes the context away as a GPU reset would, then gives it back.
  let state = await waitFor("play to accept input", (s) => s.scene === "game" && s.game.inputEnabled);
  const before = state.web.gl;
  const shown = decodeScreenshot(await page.screenshot());
  await evaluate(`(() => {
    const gl = document.getElementById("canvas").getContext("webgl");
    window.numbrelLoseContext = gl.getExtension("WEBGL_lose_context");
    window.numbrelLoseContext.loseContext();
  })()`);
  state = await waitFor("the context to be lost", (s) => s.web.gl.contextLost && s.web.background, 5000);
  assert.equal(state.web.gl.losses, before.losses + 1);
  assert.ok(state.audio.sounding.every((s) => s.state === "paused"), JSON.stringify(state.audio.sounding));
  await page.waitForTimeout(500);
  const lost = await dump();
  await page.waitForTimeout(500);
  const stillLost = await dump();
  assert.equal(stillLost.t, lost.t, "the game's clock ran on without a context");
  assert.equal(stillLost.window.frames, lost.window.frames, "frames were drawn without a context");
  assert.equal(stillLost.web.gl.textureNames, 0, "names of the lost context are still counted");

  // Given back only because the loss was taken (its default prevented).
  await evaluate("window.numbrelLoseContext.restoreContext()");
  state = await waitFor("the context to come back and frames to be drawn",
                        (s) => !s.web.gl.contextLost && !s.web.background && s.window.frames > lost.window.frames + 10, 5000);
  assert.equal(state.web.gl.restores, before.restores + 1);
  assert.ok(state.t > lost.t, "the game did not come back");
  assert.ok(state.web.gl.textureNames > 0 && state.web.gl.textureUploads >= lost.web.gl.textureUploads + state.web.gl.textureNames,
            `textures were not uploaded again: ${JSON.stringify(state.web.gl)}`);
  if (lost.audio.sounding.length) assert.ok(state.audio.sounding.some((s) => s.state === "playing"), "the sound stayed paused");
  // The same picture as before the loss, texts and pictures included, less what moved in
  // the few frames either side of it.
  const back = decodeScreenshot(await page.screenshot());
  const changed = differingShare(shown, back, 64);
  assert.ok(changed < 0.03, `the picture after the restore is not the one before the loss: ${(changed * 100).toFixed(1)}% of it differs`);
  await assertBoardDrawn();
  const errors = consoleLines.filter((line) => line.startsWith("pageerror"));
  assert.deepEqual(errors, []);
});

test("turned to landscape and back, the page keeps a portrait frame and touches still land", async () => {
  let state = await waitFor("play to accept input", (s) => s.scene === "game" && s.game.inputEnabled);
  const frame = state.web.gameSize;
  const canvasBox = () => evaluate(`(() => {
    const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: [c.width, c.height],
             background: getComputedStyle(document.body).backgroundColor, url: location.href };
  })()`);
  const url = (await canvasBox()).url;
  let musicOn = state.app.musicOn;
  for (const [width, height] of [[PHONE.height, PHONE.width], [PHONE.width, PHONE.height]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(500);
    state = await dump();
    const box = await canvasBox();
    assert.equal(box.url, url, "the page was reloaded");
    assert.deepEqual(state.web.gameSize, frame, "the game was laid out in another shape");
    // The whole height (or width, in portrait), centred, in the game's shape; drawn at the
    // box's own size; bars in the page's colour, which is the game's white.
    const fits = Math.abs(box.height - Math.min(height, (width * frame[1]) / frame[0])) < 1;
    assert.ok(fits && Math.abs(box.left - (width - box.width) / 2) < 1 && Math.abs(box.top - (height - box.height) / 2) < 1,
              `the frame is not centred at full size in ${width}x${height}: ${JSON.stringify(box)}`);
    assert.ok(Math.abs(box.width / box.height - frame[0] / frame[1]) < 0.01, `not the game's shape: ${JSON.stringify(box)}`);
    assert.deepEqual(box.pixels, [Math.round(box.width * DRAWN_SCALE), Math.round(box.height * DRAWN_SCALE)]);
    assert.equal(box.background, "rgb(255, 255, 255)");
    const frames = state.window.frames;
    // Through the letterbox onto the music switch.
    await tap(state, boxCentre(state.buttons.musicToggle));
    state = await waitFor("the music switch to answer", (s) => s.app.musicOn !== musicOn && s.window.frames > frames + 5, 5000);
    musicOn = state.app.musicOn;
  }
  await assertBoardDrawn();
});

test("Back by key and by the browser, the date from the page, and quitting after a question", async () => {
  // The game takes no Back while its panel is still moving: wait for it to come to rest.
  const panelShown = (s) => Boolean(s.buttons.panelQuitButton) && s.game?.inputEnabled;
  let state = await waitFor("play to accept input", (s) => s.scene === "game" && s.game.inputEnabled);
  assert.equal(panelShown(state), false);
  await page.keyboard.press("Escape");
  state = await waitFor("Back to open the settings panel", panelShown, 5000);
  await page.waitForTimeout(500);

  await page.goBack();
  await page.waitForTimeout(500);
  state = await waitFor("back navigation to close the panel again", (s) => !s.buttons.panelQuitButton, 5000);
  assert.equal(await evaluate("history.state && history.state.numbrel"), 1, "the page was left");

  await tap(state, boxCentre(state.buttons.settingsButton));
  state = await waitFor("the settings button to open the panel", panelShown, 5000);
  await page.waitForTimeout(500);
  await tap(state, boxCentre(state.buttons.panelQuitButton));
  state = await waitFor("the title page", (s) => s.scene === "title" && s.page === "title" && s.buttons.dailyButton);

  // Daily training asks the host for today's date: the browser's own local calendar. A
  // browser that cannot tell the date gets the no-date message, as a toast in the page.
  await page.waitForTimeout(500);
  await evaluate(`window.RealDate = Date;
    window.Date = class extends RealDate { constructor(...a) { super(...(a.length ? a : [NaN])); } };`);
  await tap(state, boxCentre(state.buttons.dailyButton));
  state = await waitFor("the no-date message", (s) => s.window.dialogs.some((d) => d.startsWith("toast:")), 8000);
  assert.equal(await evaluate("document.querySelectorAll('.numbrel-toast').length"), 1);
  assert.equal(state.page, "title");
  await evaluate("window.Date = window.RealDate;");
  await page.waitForTimeout(800);
  await tap(state, boxCentre(state.buttons.dailyButton));
  state = await waitFor("the training page", (s) => s.page === "training" && s.app.calendar[0] > 0, 8000);
  const today = await evaluate("(() => { const d = new Date(); return [d.getFullYear(), d.getMonth() + 1, d.getDate()]; })()");
  assert.deepEqual(state.app.calendar, today);
  assert.ok(state.host.includes("calendarCheck"));
  await page.waitForTimeout(800);
  await page.keyboard.press("Escape");
  state = await waitFor("Back to the title page", (s) => s.page === "title" && s.buttons.dailyButton, 5000);
  await page.waitForTimeout(800);

  // Back on the title asks whether to quit, in the page; Escape answers no.
  await page.keyboard.press("Escape");
  state = await waitFor("the quit question", (s) => s.window.dialogs.includes("quit"), 5000);
  assert.equal(await evaluate("document.querySelectorAll('.numbrel-dialog').length"), 1);
  await page.keyboard.press("Escape");
  assert.equal(await evaluate("document.querySelectorAll('.numbrel-dialog').length"), 0);
  state = await dump();
  assert.equal(state.web.ended, false);

  // Asked again, and answered yes: the game ends and the page goes back to where the player
  // came from (here the blank page the browser started on).
  await page.keyboard.press("Escape");
  await page.waitForSelector(".numbrel-dialog button.confirm");
  await page.tap(".numbrel-dialog button.confirm");
  await page.waitForURL("about:blank", { timeout: 5000 });
});

// --- Each in a context of its own -------------------------------------------------------------

// Every answer the server gives from now on, as [path, status, bytes sent with its headers].
function watchServer() {
  const seen = [];
  const listen = (request, response) => {
    const socket = request.socket, before = socket.bytesWritten;
    response.on("finish", () => seen.push([request.url, response.statusCode, socket.bytesWritten - before]));
  };
  server.on("request", listen);
  return { seen, stop: () => server.off("request", listen) };
}
const BIG_FILES = /\/numbrel[^/]*\.(js|wasm|data)$/; // the code and the packs (not the worker's script)

async function openGame(aContext, { url = `${origin}/`, tag = "" } = {}) {
  const aPage = await aContext.newPage();
  watchConsole(aPage, tag);
  const session = await aContext.newCDPSession(aPage);
  await aPage.goto(url);
  await waitFor("the first frame", (s) => s.window.frames > 0, SLOW, session);
  return { page: aPage, session };
}

// Until every pack is in (and, when the context allows one, the service worker has the files).
async function waitForEverything(session, { worker }) {
  const start = Date.now();
  while (Date.now() - start < SLOW) {
    if ((await evaluate("Module.numbrelPendingCount()", session)) === 0 &&
        (!worker || (await evaluate("Boolean(navigator.serviceWorker && navigator.serviceWorker.controller)", session))))
      return;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.fail("the packs (or the service worker) never all arrived");
}

for (const worker of [true, false]) {
  test(`a second visit downloads none of the big files (${worker ? "service worker" : "HTTP cache alone"})`, async () => {
    const aContext = await phoneContext(browser, { serviceWorkers: worker ? "allow" : "block" });
    try {
      const { page: aPage, session } = await openGame(aContext);
      await waitForEverything(session, { worker });
      const watch = watchServer();
      await aPage.goto(`${origin}/`);
      const state = await waitFor("the first frame of the second visit", (s) => s.window.frames > 0, SLOW, session);
      watch.stop();
      assert.equal(state.missingAssets, 0);
      assert.deepEqual(watch.seen.filter(([path]) => BIG_FILES.test(path)), [], "big files were fetched again");
      for (const [path, status] of watch.seen) assert.equal(status, 304, `${path} was sent again (${status})`);
      assert.ok(watch.seen.length > 0, "the page was not even asked for");
      // What crossed the wire, as the server counts it (the page's own timings count what the
      // service worker handed it as if it had been downloaded).
      const sent = watch.seen.reduce((sum, [, , bytes]) => sum + bytes, 0);
      figures[`secondVisitBytes${worker ? "Worker" : "HttpCache"}`] = sent;
      assert.ok(sent < 2000, `${sent} bytes on the second visit: ${JSON.stringify(watch.seen)}`);

      if (worker) {
        // Offline, the reload comes from the service worker and the game plays.
        await aContext.setOffline(true);
        await aPage.reload();
        let offline = await waitFor("the first frame offline", (s) => s.window.frames > 0 && s.web.splashReady, SLOW, session);
        if (offline.scene === "splash")
          await tap(offline, [offline.web.gameSize[0] / 2, offline.web.gameSize[1] / 2], aPage, session);
        offline = await waitFor("level 1 offline", (s) => s.scene === "game" && s.game && s.game.inputEnabled, SLOW, session);
        assert.equal(offline.missingAssets, 0);
        const swiped = offline.game.queue[0].n;
        assert.notEqual(swiped, 0);
        await aContext.setOffline(false);
      }
    } finally {
      await aContext.close();
    }
  });
}

test("late packs: the splash waits for the menus' pictures, and the music for its tracks", async () => {
  const aContext = await phoneContext(browser);
  const release = {};
  const asked = {};
  await aContext.route(/numbrel-(menus|music)\.[0-9a-f]{16}\.data$/, async (route) => {
    const name = /numbrel-(menus|music)/.exec(route.request().url())[1];
    asked[name] = (asked[name] || 0) + 1;
    // The menus' pack fails twice (a busy server, then an answer cut short) before it comes.
    if (name === "menus" && asked.menus === 1) return route.fulfill({ status: 503, body: "busy" });
    if (name === "menus" && asked.menus === 2) return route.fulfill({ status: 200, body: Buffer.alloc(1000) });
    await new Promise((done) => (release[name] = done));
    await route.continue();
  });
  try {
    const { page: aPage, session } = await openGame(aContext);
    // Well past the splash's own time (game seconds), the menus' pack still held back.
    let state = await waitFor("the splash's own time to pass", (s) => s.t > 3, SLOW, session);
    assert.equal(state.scene, "splash", "the splash handed over without the menus' pictures");
    assert.equal(state.web.splashReady, false);
    assert.equal(await aPage.isVisible("#later"), true, "no sign of the download on the held splash");
    assert.ok(asked.menus && !asked.music, `fetched in the wrong order: ${JSON.stringify(asked)}`);
    await waitFor("the menus' pack to be asked for a third time", () => asked.menus === 3, SLOW, session);
    assert.match(await aPage.textContent("#later .note"), /network/, "the held splash does not say it waits");
    await tap(state, [state.web.gameSize[0] / 2, state.web.gameSize[1] / 2], aPage, session);
    state = await waitFor("the intro to wait for its file", (s) => s.audio.context === "running" &&
                          s.audio.sounding.some((x) => x.file === "intro.mp3" && x.waiting), 5000, session);

    release.menus();
    state = await waitFor("level 1 once the menus' pack is in", (s) => s.scene === "game" && s.game && s.game.inputEnabled,
                          SLOW, session);
    assert.equal(state.missingAssets, 0);
    assert.equal(await aPage.isVisible("#later"), false);
    assert.ok(state.audio.sounding.some((x) => x.file === "intro.mp3" && x.waiting), "the intro played without its file");

    await waitFor("the music pack to be asked for", () => asked.music, 5000, session);
    release.music();
    state = await waitFor("the intro to start with its file", (s) =>
      s.audio.sounding.some((x) => x.file === "intro.mp3" && !x.waiting && x.state === "playing"), SLOW, session);
    assert.equal(state.missingAssets, 0);
  } finally {
    for (const done of Object.values(release)) done();
    await aContext.close();
  }
});

test("opened in landscape, the game is laid out for the phone held upright", async () => {
  const aContext = await phoneContext(browser, { viewport: { width: PHONE.height, height: PHONE.width } });
  try {
    const { page: aPage, session } = await openGame(aContext);
    let state = await dump(session);
    assert.deepEqual(state.web.gameSize, [PHONE.width * DRAWN_SCALE, PHONE.height * DRAWN_SCALE]);
    assert.ok(Math.abs(state.web.cssSize[1] - PHONE.width) < 1, `not the full height: ${state.web.cssSize}`);
    await aPage.setViewportSize({ width: PHONE.width, height: PHONE.height });
    await aPage.waitForTimeout(300);
    state = await dump(session);
    assert.deepEqual(state.web.cssSize, [PHONE.width, PHONE.height], "upright, the frame does not fill the screen");
    assert.equal(state.missingAssets, 0);
  } finally {
    await aContext.close();
  }
});

test("the page installs: manifest, icons, service worker", async () => {
  // Chromium installs nothing from a private window, which Playwright's contexts are: a profile
  // of its own on disk.
  const profile = mkdtempSync(join(tmpdir(), "numbrel-profile-"));
  const aContext = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.deviceScaleFactor, hasTouch: true, isMobile: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  try {
    const { session } = await openGame(aContext);
    await waitForEverything(session, { worker: true });
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await evaluate("fetch('manifest.webmanifest').then((r) => r.json())", session);
    assert.equal(manifest.display, "standalone");
    assert.equal(manifest.orientation, "portrait");
    assert.equal(manifest.background_color, "#ffffff");
    assert.equal(manifest.id, "./");
    // The install offer's pictures, taken from the game by the build.
    assert.ok(manifest.screenshots?.length > 0, "the manifest has no screenshots");
    for (const shot of manifest.screenshots) {
      const header = readFileSync(join(site, shot.src)).subarray(16, 24);
      assert.equal(`${header.readUInt32BE(0)}x${header.readUInt32BE(4)}`, shot.sizes, shot.src);
    }
    assert.match(await evaluate("document.querySelector('meta[name=description]').content", session), /11/);
    for (const icon of manifest.icons) {
      const [width, height] = icon.sizes.split("x").map(Number);
      const header = readFileSync(join(site, icon.src)).subarray(16, 24);
      assert.deepEqual([header.readUInt32BE(0), header.readUInt32BE(4)], [width, height], icon.src);
    }
    assert.ok(existsSync(join(site, "apple-touch-icon.png")));
    // Asked once whether the browser keeps the storage.
    assert.equal(await evaluate("localStorage.getItem('numbrel.persistAsked')", session), "1");
  } finally {
    await aContext.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

test("two tabs: only the last one focused writes, and neither wipes the other's progress", async () => {
  const aContext = await phoneContext(browser);
  const toggle = async (tab, button, key) => {
    let state = await waitFor("the switches of level 1", (s) => s.scene === "game" && s.buttons[button] && !s.web.passive,
                              SLOW, tab.session);
    await tab.page.waitForTimeout(800); // the level's opening moves settle
    const before = state.settings[key];
    await tap(state, boxCentre(state.buttons[button]), tab.page, tab.session);
    state = await waitFor(`${key} to change`, (s) => s.settings[key] !== before, 5000, tab.session);
    await waitFor("the change to reach the browser's storage", (s) => !s.web.storage.dirty && s.web.storage.syncs > 0, 5000, tab.session);
    return state.settings[key];
  };
  const focus = (tab) => evaluate("window.dispatchEvent(new Event('focus'))", tab.session);
  try {
    const a = await openGame(aContext, { url: `${origin}/?tab=a`, tag: "a: " });
    let state;
    const music = await toggle(a, "musicToggle", "oeerf001");

    const b = await openGame(aContext, { url: `${origin}/?tab=b`, tag: "b: " });
    await waitFor("tab a to step aside", (s) => s.web.passive, 5000, a.session);
    state = await waitFor("tab b to have read a's change", (s) => s.settings.oeerf001 !== undefined, 5000, b.session);
    assert.equal(state.settings.oeerf001, music, "the new tab did not see the first tab's progress");
    const sfx = await toggle(b, "sfxToggle", "oeerf002");

    // Back to the first tab: it takes over and, its progress being older, reads it again.
    await focus(a);
    await waitFor("tab b to step aside", (s) => s.web.passive, 5000, b.session);
    state = await waitFor("tab a to have b's change", (s) => !s.web.passive && s.settings.oeerf002 === sfx && s.window.frames > 0,
                          SLOW, a.session);
    assert.equal(state.settings.oeerf001, music);
    // A passive tab writes nothing, even when asked to save (a hidden page).
    const bSyncs = (await dump(b.session)).web.storage.syncs;
    await evaluate("_numbrel_web_page_hidden(1); _numbrel_web_page_hidden(0)", b.session);
    await b.page.waitForTimeout(500);
    assert.equal((await dump(b.session)).web.storage.syncs, bSyncs, "a tab that is not the writer wrote");

    // What both tabs did is in the storage: a fresh tab sees it all.
    await a.page.close();
    await b.page.close();
    const c = await openGame(aContext, { url: `${origin}/?tab=c`, tag: "c: " });
    state = await dump(c.session);
    assert.equal(state.settings.oeerf001, music);
    assert.equal(state.settings.oeerf002, sfx);
  } finally {
    await aContext.close();
  }
});

// --- Keys, and a game kept across visits ------------------------------------------------------

// The settings store file as the game writes it: its magic and version, the count, the typed
// records in key order, then a CRC-32 of every byte before it.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function encodeStore(values) {
  const out = [...Buffer.from("NBSTORE1")];
  const u32 = (v) => { for (let i = 0; i < 4; ++i) out.push((v >>> (8 * i)) & 0xff); };
  const text = (t) => { const b = Buffer.from(t); u32(b.length); out.push(...b); };
  const keys = Object.keys(values).sort();
  u32(keys.length);
  for (const key of keys) {
    const value = values[key];
    if (typeof value === "boolean") { out.push(0x62); text(key); out.push(value ? 1 : 0); }
    else if (typeof value === "number") { out.push(0x69); text(key); u32(value); }
    else { out.push(0x74); text(key); text(value); }
  }
  u32(crc32(out));
  return out;
}
// A player who has played the three tutorial levels (ten to a level).
const TUTORIAL_DONE = { oeerf003: 30 };

// A file of the data folder put in the page's file system and written to the browser's storage
// at once, as the game's own writes go.
function writeDataFile(session, name, bytes) {
  return evaluate(`new Promise((done, fail) => {
    FS.writeFile("/data/${name}", new Uint8Array(${JSON.stringify(bytes)}));
    FS.syncfs(false, (error) => (error ? fail(String(error)) : done(true)));
  })`, session);
}

// A new visitor's page, given the store of a player past the tutorial, and opened again on it.
async function openAsReturningPlayer(aContext, options) {
  const game = await openGame(aContext, options);
  await writeDataFile(game.session, "settings.store", encodeStore(TUTORIAL_DONE));
  await game.page.reload();
  await waitFor("the title page", (s) => s.scene === "title" && s.page === "title" && s.buttons.levelsButton,
                SLOW, game.session);
  return game;
}

// Presses key until the dump says done; the state that does.
async function pressUntil({ page: aPage, session }, key, what, done, pause = 150) {
  let state = await dump(session);
  for (let i = 0; i < 20 && !done(state); ++i) {
    await aPage.keyboard.press(key);
    await aPage.waitForTimeout(pause);
    state = await dump(session);
  }
  assert.ok(done(state), `${key} never got to ${what}: ${JSON.stringify(state.web.keys)} ${Object.keys(state.buttons)}`);
  return state;
}

// From the title into a level's play, by keys alone: Tab to LEVELS, Enter, the arrows to the
// level's square, Enter, and Enter again for START (nothing being focused on its panel).
async function playLevelByKeys(game, square) {
  await pressUntil(game, "Tab", "the levels button", (s) => s.web.keys.focus === "levelsButton");
  // The arrows go by the screen: below ENDLESS is OPTIONS (DAILY stands beside it, next in the
  // list), and Shift+Tab goes back round the reading order to DAILY.
  for (const [key, focus] of [["ArrowDown", "endlessButton"], ["ArrowDown", "optionsButton"],
                              ["Shift+Tab", "dailyButton"], ["ArrowLeft", "endlessButton"], ["ArrowUp", "levelsButton"]]) {
    await game.page.keyboard.press(key);
    const state = await waitFor(`${key} to focus ${focus}`, (s) => s.web.keys.focus === focus, 2000, game.session);
    assert.equal(state.page, "title");
  }
  await game.page.keyboard.press("Enter");
  await waitFor("the level select", (s) => s.page === "levels" && s.buttons[square], 5000, game.session);
  await pressUntil(game, "ArrowRight", square, (s) => s.web.keys.focus === square);
  await game.page.keyboard.press("Enter");
  await waitFor("the level's panel", (s) => s.scene === "game" && s.buttons.startButton && s.game.inputEnabled, 8000,
                game.session);
  return pressUntil(game, "Enter", "play", (s) => !s.buttons.startButton && s.game.inputEnabled, 700);
}

// The model as the resume file keeps it, less what follows the clock (the time left and the
// timers) and the input switch a held game turns off.
const movesOf = (s) => s.web.resume.model.split("\n").filter((l) => !/^(time|timers|scene) /.test(l)).join("\n");
const timeOf = (s) => s.web.resume.model.split("\n").find((l) => l.startsWith("time "));

// One move by an arrow key, to its end.
async function moveByKey(game, key) {
  const before = await waitFor("the board to take a move", (s) => s.game.inputEnabled, 5000, game.session);
  await game.page.keyboard.press(key);
  return waitFor(`the move ${key} to end`, (s) => s.game.inputEnabled && movesOf(s) !== movesOf(before), 5000,
                 game.session);
}

async function hideAndSave(session) {
  const syncs = (await dump(session)).web.storage.syncs;
  await setHidden(true, session);
  return waitFor("the hidden page's data to reach the browser's storage",
                 (s) => s.web.background && s.web.storage.syncs > syncs && !s.web.storage.dirty, 5000, session);
}

// The resume file in the browser's storage itself (the IndexedDB database the page's file
// system keeps its data folder in): whether it is there, and whether it holds what the page's
// file system holds.
const storedResume = (session) => evaluate(`new Promise((done, fail) => {
  const open = indexedDB.open("/data");
  open.onerror = () => fail(String(open.error));
  open.onsuccess = () => {
    const db = open.result;
    const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/data/game.resume");
    get.onerror = () => fail(String(get.error));
    get.onsuccess = () => {
      db.close();
      const stored = get.result && get.result.contents;
      const here = FS.analyzePath("/data/game.resume").exists ? FS.readFile("/data/game.resume") : null;
      done({ stored: Boolean(stored), inPage: Boolean(here),
             same: Boolean(stored && here && stored.length === here.length && stored.every((b, i) => b === here[i])) });
    };
  };
})`, session);

test("by keys alone: from the title to a level's START and into play, swipes by arrow key, the panels' focus", async () => {
  const aContext = await phoneContext(browser);
  try {
    const game = await openAsReturningPlayer(aContext);
    // Which keys the page's default was kept from, seen after the game's own handler.
    await evaluate(`window.numbrelKeysSeen = [];
      window.addEventListener("keydown", (e) => window.numbrelKeysSeen.push([e.key, e.defaultPrevented]));`, game.session);
    let state = await playLevelByKeys(game, "levelSquare4");
    assert.equal(state.game.levelIndex, 4);
    const seen = await evaluate("window.numbrelKeysSeen", game.session);
    for (const key of ["Tab", "ArrowRight", "Enter"])
      assert.ok(seen.some(([k, prevented]) => k === key && prevented), `${key} reached the browser: ${JSON.stringify(seen)}`);
    assert.equal(await evaluate("window.scrollX + window.scrollY", game.session), 0);

    // An arrow swipes the centre tile into its row; a second one pressed during the move waits
    // for it and is played once the board takes swipes again.
    const centre = state.game.queue[0].n, next = state.game.queue[1].n;
    await game.page.keyboard.press("ArrowUp");
    await game.page.keyboard.press("ArrowLeft");
    state = await waitFor("both moves to end", (s) => s.game.inputEnabled && s.web.keys.waitingSwipe < 0 &&
                          s.game.rows.left[0].n !== 0, 5000, game.session);
    assert.equal(state.game.rows.up[0].n, centre);
    assert.equal(state.game.rows.left[0].n, next);

    // "?" asks for a hint: the board shows the strong player's row for a moment, and the key
    // is kept from the browser.
    await game.page.keyboard.press("?");
    state = await waitFor("the hint", (s) => ["up", "right", "down", "left"].includes(s.game.hint), 3000, game.session);
    assert.ok((await evaluate("window.numbrelKeysSeen", game.session)).some(([k, prevented]) => k === "?" && prevented));
    await waitFor("the hint to go", (s) => s.game.hint === undefined, 5000, game.session);

    // On the pause panel the arrows move its focus and leave the board alone.
    const board = movesOf(state);
    await game.page.keyboard.press("Escape");
    state = await waitFor("Back to open the panel", (s) => s.buttons.panelQuitButton && s.game.inputEnabled, 5000,
                          game.session);
    await game.page.waitForTimeout(500);
    // The first arrow shows the focus on resume (the settings button); below it is the panel's
    // restart, and the quit button is left of that.
    state = await pressUntil(game, "ArrowDown", "the panel's restart button", (s) => s.web.keys.focus === "panelRestartButton");
    state = await pressUntil(game, "ArrowLeft", "the panel's quit button", (s) => s.web.keys.focus === "panelQuitButton");
    assert.equal(movesOf(state), board, "an arrow on the panel moved a tile");
    assert.equal(state.web.keys.waitingSwipe, -1);

    // A control of the page itself that has the focus keeps its keys.
    await evaluate(`(() => {
      const b = document.createElement("button");
      b.id = "pageControl";
      b.textContent = "page";
      document.body.appendChild(b);
      b.focus();
    })()`, game.session);
    await game.page.keyboard.press("ArrowUp");
    await game.page.keyboard.press("Enter");
    await game.page.waitForTimeout(300);
    state = await dump(game.session);
    assert.equal(state.web.keys.focus, "panelQuitButton", "the game took keys meant for the page's button");
    assert.equal(state.scene, "game");
    const last = (await evaluate("window.numbrelKeysSeen", game.session)).slice(-2);
    assert.deepEqual(last, [["ArrowUp", false], ["Enter", false]]);
    // Given back to the page, the keys are the game's again: Enter presses the focused quit.
    await evaluate("document.getElementById('pageControl').remove()", game.session);
    await game.page.keyboard.press("Enter");
    await waitFor("the title page", (s) => s.scene === "title", 8000, game.session);
  } finally {
    await aContext.close();
  }
});

// The browser's games services have no screens of their own: the game's pages show what they
// keep, in the player's language. NUMBREL_WEB_SHOTS, when set, is a folder for their pictures.
test("achievements, leaderboards and records are pages of the game, in Japanese", async () => {
  const aContext = await phoneContext(browser);
  try {
    const game = await openGame(aContext, { url: `${origin}/?lang=ja` });
    await writeDataFile(game.session, "settings.store", encodeStore(TUTORIAL_DONE));
    await game.page.reload();
    let state = await waitFor("the title page", (s) => s.scene === "title" && s.page === "title" &&
                              s.buttons.optionsButton, SLOW, game.session);
    const shot = async (name) => {
      if (process.env.NUMBREL_WEB_SHOTS)
        await game.page.screenshot({ path: join(process.env.NUMBREL_WEB_SHOTS, `${name}.png`) });
    };
    const texts = (s) => s.texts.map((t) => t.text);
    const press = async (button, page) => {
      await game.page.waitForTimeout(300);
      await tap(state, boxCentre(state.buttons[button]), game.page, game.session);
      state = await waitFor(`the ${page} page`, (s) => s.page === page && Object.keys(s.buttons).length > 0, 5000,
                            game.session);
    };
    await press("optionsButton", "options");
    await press("achievementsRow", "achievements"); // the options page's recheck earned "basics"
    assert.ok(!state.window.dialogs.length, `a dialog opened: ${state.window.dialogs}`);
    const shown = texts(state);
    const basics = shown.indexOf("基本をマスター");
    assert.ok(basics >= 0, `no basics card: ${shown}`);
    assert.match(shown[basics + 2], /^達成 +\d{4}-\d{2}-\d{2}$/);
    assert.equal(shown[shown.indexOf("レベル10") + 2], "未達成");
    assert.ok(state.buttons.achievementsRightButton && state.buttons.achievementsBackButton);
    await shot("achievements-ja");

    await press("achievementsBackButton", "options");
    await press("optionsBackButton", "title");
    await press("endlessButton", "endless");
    await press("leaderboardsRow", "leaderboards");
    assert.ok(texts(state).includes("まだスコアがありません"), `${texts(state)}`);
    await shot("leaderboards-ja");
    await press("recordsRow", "records");
    assert.ok(texts(state).includes("記録") && texts(state).includes("最長連続記録（日）"), `${texts(state)}`);
    await shot("records-ja");
    await game.page.waitForTimeout(300);
    await game.page.keyboard.press("Escape");
    await waitFor("Back to the leaderboards", (s) => s.page === "leaderboards", 5000, game.session);
  } finally {
    await aContext.close();
  }
});

test("a game hidden and then closed comes back behind its pause panel and plays on as it would have", async () => {
  const aContext = await phoneContext(browser);
  try {
    let game = await openAsReturningPlayer(aContext);
    await playLevelByKeys(game, "levelSquare4");
    for (const key of ["ArrowUp", "ArrowLeft", "ArrowDown"]) await moveByKey(game, key);

    // Hidden: the game in progress reaches the browser's storage.
    const saved = await hideAndSave(game.session);
    assert.deepEqual(await storedResume(game.session), { stored: true, inPage: true, same: true });
    // What the browser would still have, had it dropped the page right now.
    const kept = await evaluate(`Array.from(FS.readFile("/data/game.resume"))`, game.session);

    // The same game played on without a break: shown again, three more moves.
    await setHidden(false, game.session);
    await waitFor("the game to come back", (s) => !s.web.background, 5000, game.session);
    let uninterrupted;
    for (const key of ["ArrowRight", "ArrowUp", "ArrowLeft"]) uninterrupted = await moveByKey(game, key);

    // Now as though the browser had dropped the page after it was hidden: the storage holds
    // what the hide wrote, and the next visit starts from there.
    await hideAndSave(game.session);
    await writeDataFile(game.session, "game.resume", kept);
    await game.page.reload();
    let state = await waitFor("the game to come back", (s) => s.scene === "game" && s.web.resume.holding, SLOW,
                              game.session);
    assert.ok(state.buttons.panelQuitButton && state.buttons.panelRestartButton, "the pause panel is not open");
    assert.equal(movesOf(state), movesOf(saved), "not the board, score and queue the page was hidden with");
    assert.equal(timeOf(state), timeOf(saved), "not the time left it was hidden with");
    assert.deepEqual([state.game.levelIndex, state.game.goalProgress, state.game.queue], [saved.game.levelIndex,
                     saved.game.goalProgress, saved.game.queue]);
    // Held, nothing runs; turned, the panel is drawn again in the new shape, still held.
    await game.page.waitForTimeout(500);
    const held = await dump(game.session);
    assert.equal(held.t, state.t, "the held game's clock ran");
    await game.page.setViewportSize({ width: PHONE.height, height: PHONE.width });
    state = await waitFor("the held game to be drawn again", (s) => s.window.frames > held.window.frames, 5000,
                          game.session);
    assert.equal(state.web.resume.holding, true);
    assert.equal(state.t, held.t);
    await game.page.setViewportSize({ width: PHONE.width, height: PHONE.height });

    // Back lets it go; the same three moves give what the uninterrupted game got.
    await game.page.keyboard.press("Escape");
    await waitFor("the game to go on", (s) => !s.web.resume.holding && !s.buttons.panelQuitButton && s.game.inputEnabled,
                  5000, game.session);
    let resumed;
    for (const key of ["ArrowRight", "ArrowUp", "ArrowLeft"]) resumed = await moveByKey(game, key);
    assert.equal(movesOf(resumed), movesOf(uninterrupted));

    // Hidden again and reloaded, as a phone's browser does with a page it dropped.
    const hiddenAgain = await hideAndSave(game.session);
    await game.page.reload();
    state = await waitFor("the game to come back again", (s) => s.scene === "game" && s.web.resume.holding, SLOW,
                          game.session);
    assert.equal(movesOf(state), movesOf(hiddenAgain));

    // Quit from the held panel: the file goes, from the browser's storage too, and the next
    // visit opens on the title.
    await game.page.waitForTimeout(300);
    await tap(state, boxCentre(state.buttons.panelQuitButton), game.page, game.session);
    await waitFor("the title page", (s) => s.scene === "title", 8000, game.session);
    let stored = await storedResume(game.session);
    for (const start = Date.now(); stored.stored && Date.now() - start < 5000; stored = await storedResume(game.session))
      await game.page.waitForTimeout(100);
    assert.deepEqual(stored, { stored: false, inPage: false, same: false }, "the quit game is still kept");
    await game.page.reload();
    state = await waitFor("the title after the reload", (s) => s.scene === "title" && s.window.frames > 0, SLOW, game.session);
    assert.equal(state.web.resume.holding, false);
  } finally {
    await aContext.close();
  }
});

test("a plain reload of a visible page mid-level brings the game back at its last move", async () => {
  const aContext = await phoneContext(browser);
  try {
    const game = await openAsReturningPlayer(aContext);
    await playLevelByKeys(game, "levelSquare4");
    let last;
    for (const key of ["ArrowUp", "ArrowLeft", "ArrowDown"]) last = await moveByKey(game, key);
    // Never hidden: each settled move is written, and the write reaches the browser's storage
    // within a few frames, before anything asks the page to go.
    let stored = await storedResume(game.session);
    for (const start = Date.now(); !stored.same && Date.now() - start < 5000; stored = await storedResume(game.session))
      await game.page.waitForTimeout(100);
    assert.deepEqual(stored, { stored: true, inPage: true, same: true }, "the last move is not in the browser's storage");
    assert.equal((await dump(game.session)).web.background, false);

    await game.page.reload();
    const state = await waitFor("the game to come back", (s) => s.scene === "game" && s.web.resume.holding, SLOW,
                                game.session);
    assert.equal(movesOf(state), movesOf(last), "not the board, score and queue of the last move");
    assert.deepEqual([state.game.levelIndex, state.game.goalProgress, state.game.queue],
                     [last.game.levelIndex, last.game.goalProgress, last.game.queue]);
  } finally {
    await aContext.close();
  }
});

describe_messages();
function describe_messages() {
  const cases = [
    { what: "without WebGL", args: ["--disable-3d-apis"], locale: "de-DE", expect: /braucht WebGL/, reason: "webgl" },
    { what: "when the code does not load", args: [], locale: "en-US", expect: /could not start/, reason: "wasm",
      route: (p) => p.route(/\.wasm$/, (r) => r.fulfill({ status: 503, body: "down" })) },
  ];
  for (const c of cases)
    test(`a clear message ${c.what}, in the page's language`, async () => {
      const aBrowser = c.args.length ? await launch(c.args) : browser;
      const aContext = await phoneContext(aBrowser, { locale: c.locale });
      try {
        const aPage = await aContext.newPage();
        if (c.route) await c.route(aPage);
        const watch = watchServer();
        await aPage.goto(`${origin}/`);
        await aPage.waitForSelector("#problem:not([hidden])", { timeout: SLOW });
        watch.stop();
        const shown = await aPage.evaluate(() => ({
          text: document.querySelector("#problem .note").textContent, reason: document.getElementById("problem").dataset.reason,
          loading: document.getElementById("loading").hidden, button: document.querySelector("#problem button").textContent }));
        assert.match(shown.text, c.expect);
        assert.equal(shown.reason, c.reason);
        assert.equal(shown.loading, true, "the loading screen is still up");
        assert.ok(shown.button.length > 0);
        if (c.reason === "webgl")
          assert.deepEqual(watch.seen.filter(([path]) => BIG_FILES.test(path)), [], "downloaded a game it cannot show");
      } finally {
        await aContext.close();
        if (aBrowser !== browser) await aBrowser.close();
      }
    });
}

// A first visit on a slow line, from the first byte (the page's time origin): the first frame,
// and the splash's hand-over drawn (the title takes input from its first frame; a first visit
// goes on to level 1, whose board then plays its opening). Each must come within its goal plus
// its noise. The line is emulated, so the bytes take the same time in every run; what varies
// is the machine's own work, and a loaded machine only ever makes it slower: the visit is made
// again (up to three times, each cold, in a context of its own) and the best figure counts.
// Noise: the spread of that best figure over the runs on the development machine while other
// builds loaded it (first frame 2,280-2,590 ms, hand-over 4,490-4,830 ms over 7 runs).
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const SLOW_4G_GOALS = {
  firstFrameMs: { goal: 2500, noise: 300 },
  handedOverMs: { goal: 5000, noise: 350 },
};
const SLOW_4G_VISITS = 3;
const HOLD_SPEED_GOALS = process.env.NUMBREL_WEB_SPEED_GOALS === "1";

async function coldVisitOnSlow4g(aContext) {
  const aPage = await aContext.newPage();
  const session = await aContext.newCDPSession(aPage);
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", SLOW_4G);
  await aPage.goto(`${origin}/`);
  let state = await waitFor("the first frame on slow 4G", (s) => s.window.frames > 0, 60000, session);
  const visit = { firstFrameMs: state.web.firstFrameMs, bytesBeforeFirstFrame: (await evaluate(BYTES_BEFORE_FIRST_FRAME, session)).bytes };
  state = await waitFor("the game to take input on slow 4G", (s) => s.web.usableMs > 0, 60000, session);
  assert.equal(state.missingAssets, 0);
  Object.assign(visit, {
    handedOverMs: state.web.handedOverMs,
    level1TakesInputMs: state.web.usableMs,
    bytesBeforeHandOver: await evaluate(`performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
      .filter((e) => e.responseEnd > 0 && e.responseEnd <= ${state.web.handedOverMs}).reduce((sum, e) => sum + e.transferSize, 0)`, session),
  });
  return { aPage, session, visit };
}

test("figures on an emulated slow 4G line (1.6 Mbit/s down, 750 kbit/s up, 150 ms)", async () => {
  const visits = [];
  const within = (v) => Object.entries(SLOW_4G_GOALS).every(([name, { goal, noise }]) => v[name] <= goal + noise);
  let aContext = null, last = null;
  try {
    do {
      await aContext?.close();
      aContext = await phoneContext(browser);
      last = await coldVisitOnSlow4g(aContext);
      visits.push(last.visit);
    } while (visits.length < SLOW_4G_VISITS && !within(last.visit));
    const best = (name) => Math.min(...visits.map((v) => v[name]));
    figures.firstFrameSlow4gMs = Math.round(best("firstFrameMs"));
    figures.handedOverSlow4gMs = Math.round(best("handedOverMs"));
    figures.level1TakesInputSlow4gMs = Math.round(best("level1TakesInputMs"));
    figures.bytesBeforeFirstFrameSlow4g = last.visit.bytesBeforeFirstFrame;
    figures.bytesBeforeHandOverSlow4g = last.visit.bytesBeforeHandOver;
    figures.slow4gVisits = visits.length;
    // Speed is a figure of the machine: the suite records it, and `scripts/web --speed` (the
    // benchmarks) holds it to its goal.
    for (const [name, { goal, noise }] of Object.entries(SLOW_4G_GOALS)) {
      console.log(`slow 4G ${name}: best ${Math.round(best(name))} ms of ${visits.length} cold visits (goal ${goal} ms)`);
      if (!HOLD_SPEED_GOALS) continue;
      assert.ok(best(name) <= goal + noise, `${name} on slow 4G: ${visits.map((v) => Math.round(v[name])).join(", ")} ms ` +
                `in ${visits.length} cold visits, the goal ${goal} ms (+${noise} ms of noise); bytes before the first frame: ` +
                `${last.visit.bytesBeforeFirstFrame}, before the hand-over: ${last.visit.bytesBeforeHandOver}`);
    }
    // The rest at full speed, then a second visit on the slow line.
    const { aPage, session } = last;
    await session.send("Network.emulateNetworkConditions", { ...SLOW_4G, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await waitForEverything(session, { worker: true });
    await session.send("Network.emulateNetworkConditions", SLOW_4G);
    await aPage.goto(`${origin}/`);
    const state = await waitFor("the first frame of a second visit on slow 4G", (s) => s.window.frames > 0, 60000, session);
    figures.secondVisitFirstFrameSlow4gMs = Math.round(state.web.firstFrameMs);
    assert.equal(state.missingAssets, 0);
  } finally {
    await aContext?.close();
  }
});

// --- A new build, missing storage, a context that stays lost, bad downloads ----------------------

// The page's notice, when one is up: its kind, its text and its buttons.
const shownNotice = (session) => evaluate(`(() => {
  const box = document.getElementById("notice");
  if (box.hidden) return null;
  return { kind: box.dataset.kind, text: box.querySelector("p").textContent,
           buttons: [...box.querySelectorAll("button")].filter((b) => !b.hidden).map((b) => b.textContent) };
})()`, session);
async function waitForNotice(session, kind, timeout = SLOW) {
  const start = Date.now();
  let shown = null;
  while (Date.now() - start < timeout) {
    shown = await shownNotice(session).catch(() => null);
    if (shown && shown.kind === kind) return shown;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.fail(`no ${kind} notice; shown: ${JSON.stringify(shown)}\n${consoleLines.slice(-15).join("\n")}`);
}

test("a new build is announced, waits for the move to end, and takes over keeping the game", async () => {
  // A copy of the site, served on its own, then "deployed again" with another version.
  const copy = mkdtempSync(join(tmpdir(), "numbrel-deploy-"));
  cpSync(site, copy, { recursive: true });
  const deploy = await startServer({ root: copy, port: 0, quiet: true });
  const aContext = await phoneContext(browser);
  try {
    const url = `http://127.0.0.1:${deploy.address().port}/`;
    const game = await openAsReturningPlayer(aContext, { url });
    await waitForEverything(game.session, { worker: true });
    const caches = () => evaluate("caches.keys()", game.session);
    const [old] = await caches();
    assert.match(old, /^numbrel-[0-9a-f]{16}$/);
    await playLevelByKeys(game, "levelSquare4");
    await moveByKey(game, "ArrowUp");

    // The new build: another version in the page and its worker.
    const version = old.slice("numbrel-".length), next = version.split("").reverse().join("");
    for (const name of ["sw.js", "index.html"]) {
      const text = readFileSync(join(copy, name), "utf8");
      assert.ok(text.includes(`"version":"${version}"`), name);
      writeFileSync(join(copy, name), text.replace(`"version":"${version}"`, `"version":"${next}"`));
    }
    await evaluate("window.numbrelOldPage = true; navigator.serviceWorker.getRegistration().then((r) => r.update())", game.session);
    const shown = await waitForNotice(game.session, "update");
    assert.equal(shown.text, "A NEW VERSION IS READY");
    assert.deepEqual(shown.buttons, ["LATER", "UPDATE"]);
    // Waiting, with its files: the old build still runs the page and keeps its own.
    assert.deepEqual((await caches()).sort(), [old, `numbrel-${next}`].sort());
    assert.equal(await evaluate("window.numbrelOldPage", game.session), true, "the new build took over without a word");

    // Taken on the player's word in the middle of a move: the move ends first, and the game
    // comes back from there under the new build.
    const before = await waitFor("the board to take a move", (s) => s.game.inputEnabled, 5000, game.session);
    await game.page.keyboard.press("ArrowLeft");
    await game.page.tap("#notice button.confirm");
    const state = await waitFor("the game back under the new build", (s) => s.scene === "game" && s.web.resume.holding,
                                SLOW, game.session);
    assert.equal(await evaluate("window.numbrelOldPage", game.session), undefined, "the page was not reloaded");
    assert.equal(await evaluate(`document.documentElement.innerHTML.includes('"version":"${next}"')`, game.session), true);
    assert.notEqual(movesOf(state), movesOf(before), "the move under way was lost");
    assert.equal(state.game.levelIndex, 4);
    let names = await caches();
    for (const start = Date.now(); names.join() !== `numbrel-${next}` && Date.now() - start < SLOW; names = await caches())
      await game.page.waitForTimeout(200);
    assert.deepEqual(names, [`numbrel-${next}`], "the old build's cache was not replaced");
  } finally {
    await aContext.close();
    deploy.closeAllConnections();
    await new Promise((done) => deploy.close(done));
    rmSync(copy, { recursive: true, force: true });
  }
});

test("a lost context that does not come back says so, and its reload keeps the game", async () => {
  const aContext = await phoneContext(browser);
  try {
    const game = await openAsReturningPlayer(aContext);
    await playLevelByKeys(game, "levelSquare4");
    const played = await moveByKey(game, "ArrowUp");
    await evaluate(`document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context").loseContext()`,
                   game.session);
    await waitFor("the context to be lost", (s) => s.web.gl.contextLost, 5000, game.session);
    assert.equal(await game.page.isVisible("#lost"), false, "the message came before the browser had a chance");
    await game.page.waitForSelector("#lost:not([hidden])", { timeout: 8000 });
    assert.match(await game.page.textContent("#lost .note"), /STOPPED DRAWING/);
    await game.page.tap("#lost button");
    const state = await waitFor("the game after the reload", (s) => s.scene === "game" && s.web.resume.holding, SLOW,
                                game.session);
    assert.equal(movesOf(state), movesOf(played), "not the game the context was lost in");
    assert.equal(await game.page.isVisible("#lost"), false);
  } finally {
    await aContext.close();
  }
});

test("without IndexedDB, or with one that fails, the game plays and says once that nothing is kept", async () => {
  const cases = [
    ["no IndexedDB", "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true })"],
    ["IndexedDB that throws", "IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); }"],
  ];
  for (const [what, script] of cases) {
    const aContext = await phoneContext(browser);
    try {
      await aContext.addInitScript(script);
      const game = await openGame(aContext);
      const shown = await waitForNotice(game.session, "storage");
      assert.match(shown.text, /PROGRESS WILL BE LOST/, what);
      await game.page.tap("#notice button.confirm");
      assert.equal(await shownNotice(game.session), null, `${what}: a second notice`);
      let state = await waitFor("the splash to hand over", (s) => s.web.splashReady, SLOW, game.session);
      if (state.scene === "splash") await tap(state, [state.web.gameSize[0] / 2, state.web.gameSize[1] / 2], game.page, game.session);
      state = await waitFor("level 1", (s) => s.scene === "game" && s.game && s.game.inputEnabled, SLOW, game.session);
      assert.equal(state.web.storage.persistent, false, what);
      assert.equal(state.missingAssets, 0, what);
      await game.page.waitForTimeout(500);
      assert.equal(await shownNotice(game.session), null, `${what}: told again`);
      assert.deepEqual(consoleLines.filter((l) => l.startsWith("pageerror")), []);
    } finally {
      await aContext.close();
    }
  }
});

test("plain http on another host: the page says offline play and install need HTTPS, and checks files without crypto.subtle", async () => {
  // Another name for this machine: the browser sees a remote, non-secure origin.
  const aBrowser = await launch([`--host-resolver-rules=MAP numbrel.test 127.0.0.1`]);
  const aContext = await phoneContext(aBrowser, { locale: "ja-JP" });
  try {
    const game = await openGame(aContext, { url: `http://numbrel.test:${server.address().port}/` });
    assert.deepEqual(await evaluate("[window.isSecureContext, Boolean(window.crypto && crypto.subtle)]", game.session), [false, false]);
    const shown = await waitForNotice(game.session, "insecure");
    assert.match(shown.text, /HTTPS/);
    assert.match(shown.text, /オフライン/);
    // Every pack checked by the page's own digest, and in.
    await waitForEverything(game.session, { worker: false });
    const state = await dump(game.session);
    assert.equal(state.missingAssets, 0);
    assert.equal(state.web.storage.persistent, true);
    assert.deepEqual(consoleLines.filter((l) => l.startsWith("pageerror")), []);
  } finally {
    await aContext.close();
    await aBrowser.close();
  }
});

test("downloads: cut short, corrupted at the same size or dropped, each is fetched again; one that stays bad is reported", async () => {
  const asked = {};
  const name = (url) => /numbrel(-\w+)?\.[0-9a-f]{16}\.(js|wasm|data)$/.exec(url)[0].replace(/\.[0-9a-f]{16}/, "");
  // The first pack cut short, the menus' pack with one byte changed, the code's line dropped:
  // once each.
  const spoil = async (route) => {
    const file = name(route.request().url());
    asked[file] = (asked[file] || 0) + 1;
    if (asked[file] > 1) return route.continue();
    if (file === "numbrel.wasm") return route.abort("connectionreset");
    const response = await route.fetch();
    const body = await response.body();
    if (file === "numbrel-first.data") return route.fulfill({ response, body: body.subarray(0, body.length >> 1) });
    if (file === "numbrel-menus.data") {
      body[body.length >> 1] ^= 0xff;
      return route.fulfill({ response, body });
    }
    return route.fulfill({ response, body });
  };
  let aContext = await phoneContext(browser);
  try {
    await aContext.route(/numbrel(-(first|menus))?\.[0-9a-f]{16}\.(wasm|data)$/, spoil);
    const game = await openGame(aContext);
    const state = await waitFor("the menus' pack", (s) => s.web.splashReady, SLOW, game.session);
    assert.equal(state.missingAssets, 0);
    assert.deepEqual(asked, { "numbrel.wasm": 2, "numbrel-first.data": 2, "numbrel-menus.data": 2 });
    // What is kept for offline play is what the names promise.
    await waitForEverything(game.session, { worker: true });
    const kept = await evaluate(`(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const out = {};
      for (const request of await cache.keys()) {
        const named = /\\.([0-9a-f]{16})\\.(js|wasm|data)$/.exec(request.url);
        if (!named) continue;
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await (await cache.match(request)).arrayBuffer()));
        out[request.url.replace(/^.*\\//, "")] = Array.from(digest.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("") === named[1];
      }
      return out;
    })()`, game.session);
    // Every hashed file the build names: the code, the script and each pack.
    const hashedFiles = readdirSync(site).filter((n) => /\.[0-9a-f]{16}\.(js|wasm|data)$/.test(n));
    assert.equal(Object.keys(kept).length, hashedFiles.length, JSON.stringify(kept));
    assert.ok(Object.values(kept).every(Boolean), JSON.stringify(kept));
  } finally {
    await aContext.close();
  }

  // A menus' pack the server always sends wrong: asked for three times, then a clear message.
  aContext = await phoneContext(browser);
  let menus = 0;
  try {
    await aContext.route(/numbrel-menus\.[0-9a-f]{16}\.data$/, async (route) => {
      ++menus;
      const response = await route.fetch();
      const body = await response.body();
      body[0] ^= 0xff;
      return route.fulfill({ response, body });
    });
    const aPage = await aContext.newPage();
    await aPage.goto(`${origin}/`);
    await aPage.waitForSelector("#problem:not([hidden])", { timeout: SLOW });
    assert.equal(await aPage.getAttribute("#problem", "data-reason"), "damaged");
    assert.match(await aPage.textContent("#problem .note"), /arrived damaged/);
    assert.equal(menus, 3);
  } finally {
    await aContext.close();
  }
});
