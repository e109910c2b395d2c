// The install offer's screenshots: the built page played in headless Chromium as a phone, the
// splash and the first level, taken from the game itself into a folder the site builder reads
// (nothing binary is kept in the repository).
//
//   node tests/web/manifest-shots.mjs --site build-web/site --out build-web/screenshots
//
//   NUMBREL_CHROMIUM   the browser (default: chromium on PATH)
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";

import { startServer } from "../../apps/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, "package.json"))("playwright-core");

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0 || !args[at + 1]) throw new Error(`${name} is missing`);
  return resolve(args[at + 1]);
};

async function main() {
  const site = option("--site"), out = option("--out");
  const executablePath = process.env.NUMBREL_CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
  const server = await startServer({ root: site, port: 0, quiet: true });
  const browser = await chromium.launch({ executablePath, headless: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"] });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true, locale: "en-US" });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const state = () => page.evaluate(() => (window.numbrelDump ? window.numbrelDump() : null));
    const until = async (check) => {
      for (const start = Date.now(); Date.now() - start < 30000; await page.waitForTimeout(100)) {
        const s = await state().catch(() => null);
        if (s && check(s)) return s;
      }
      throw new Error("the game did not get there");
    };
    mkdirSync(out, { recursive: true });
    await until((s) => s.window.frames > 0 && s.web.splashReady);
    await page.waitForTimeout(400);
    writeFileSync(join(out, "screenshot-splash.png"), await page.screenshot());
    await page.touchscreen.tap(195, 422);
    await until((s) => s.scene === "game" && s.game && s.game.inputEnabled);
    await page.waitForTimeout(1500);
    writeFileSync(join(out, "screenshot-level.png"), await page.screenshot());
    console.log(`manifest-shots: two screenshots in ${out}`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`manifest-shots: ${error.message}`);
  process.exit(1);
});
