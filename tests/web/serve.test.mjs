// The page's static server: what it refuses, how browsers may cache what it sends, and that no
// request ends it (unreadable files, files removed mid-request, files too big to read at once,
// read errors half-way). A small site in a temporary folder; no browser.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { request } from "node:http";
import { spawn } from "node:child_process";
import { appendFileSync, chmodSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, unlinkSync, utimesSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { open } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, brotliDecompressSync, gunzipSync } from "node:zlib";

import { fileFor, notModified, startServer } from "../../apps/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const SECRET = "the-secret-outside-the-root";

let folder, root, server, port;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "numbrel-serve-"));
  chmodSync(folder, 0o755);
  root = join(folder, "site");
  mkdirSync(join(root, "sub"), { recursive: true });
  writeFileSync(join(folder, "secret.txt"), SECRET);
  writeFileSync(join(root, "index.html"), "<!doctype html><title>page</title>" + "x".repeat(2000));
  writeFileSync(join(root, "numbrel.0123456789abcdef.wasm"), Buffer.alloc(4096, 7));
  writeFileSync(join(root, "sub", "inner.txt"), "inner");
  symlinkSync(folder, join(root, "out")); // a link leading out of the root
  server = await startServer({ root, port: 0, quiet: true });
  port = server.address().port;
});

after(async () => {
  await stop(server);
  rmSync(folder, { recursive: true, force: true });
});

/** One request with a raw path (nothing normalised on the way); resolves to status, headers and body. */
function get(path, { method = "GET", headers = {}, atPort = port, onResponse } = {}) {
  return new Promise((resolvePromise, reject) => {
    const req = request({ host: "127.0.0.1", port: atPort, path, method, headers }, (res) => {
      if (onResponse) return onResponse(res, resolvePromise, reject);
      const parts = [];
      res.on("data", (p) => parts.push(p));
      res.on("end", () => resolvePromise({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      res.on("error", reject);
    });
    req.on("error", reject);
    req.end();
  });
}

function stop(server) {
  server.closeAllConnections();
  return new Promise((done) => server.close(done));
}

async function stillServes(atPort = port) {
  const page = await get("/", { atPort });
  assert.equal(page.status, 200, "the server stopped answering");
}

describe("refused requests", () => {
  const cases = [
    ["a parent folder", "/../secret.txt"],
    ["an encoded parent folder", "/%2e%2e/secret.txt"],
    ["encoded slashes", "/..%2f..%2fsecret.txt"],
    ["backslashes", "/..%5csecret.txt"],
    ["a parent folder below a real one", "/sub/../../secret.txt"],
    ["a NUL byte", "/index.html%00.png"],
    ["a malformed escape", "/%E0%A4%A"],
    ["a link out of the root", "/out/secret.txt"],
    ["a folder", "/sub"],
    ["a missing file", "/nothing-here.js"],
  ];
  for (const [what, path] of cases)
    test(`${what} (${path}) is 404 and shows nothing outside the root`, async () => {
      const answer = await get(path);
      assert.equal(answer.status, 404);
      assert.ok(!answer.body.includes(SECRET));
    });

  test("only GET and HEAD are answered", async () => {
    for (const method of ["POST", "PUT", "DELETE", "PATCH"]) {
      const answer = await get("/index.html", { method });
      assert.equal(answer.status, 405, method);
      assert.equal(answer.headers.allow, "GET, HEAD");
    }
    const head = await get("/index.html", { method: "HEAD" });
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.ok(Number(head.headers["content-length"]) > 2000);
  });
});

describe("caching", () => {
  test("hashed files are kept for good, the page is revalidated", async () => {
    const hashed = await get("/numbrel.0123456789abcdef.wasm");
    assert.equal(hashed.status, 200);
    assert.match(hashed.headers["cache-control"], /immutable/);
    assert.match(hashed.headers["cache-control"], /max-age=31536000/);
    const page = await get("/");
    assert.equal(page.headers["cache-control"], "no-cache");
    assert.ok(page.headers.etag && page.headers["last-modified"]);
  });

  test("a browser's copy is confirmed with 304 by either validator, until the file changes", async () => {
    const first = await get("/index.html");
    const byTag = await get("/index.html", { headers: { "If-None-Match": first.headers.etag } });
    assert.equal(byTag.status, 304);
    assert.equal(byTag.body.length, 0);
    const byDate = await get("/index.html", { headers: { "If-Modified-Since": first.headers["last-modified"] } });
    assert.equal(byDate.status, 304);
    const otherTag = await get("/index.html", { headers: { "If-None-Match": 'W/"1-1"' } });
    assert.equal(otherTag.status, 200);

    // A new build of the page: same validators now ask for the new bytes.
    writeFileSync(join(root, "index.html"), "<!doctype html><title>new page</title>");
    const later = new Date(Date.now() + 5000);
    utimesSync(join(root, "index.html"), later, later);
    const changed = await get("/index.html", { headers: { "If-None-Match": first.headers.etag } });
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.etag, first.headers.etag);
    assert.match(changed.body.toString(), /new page/);
    const changedByDate = await get("/index.html", { headers: { "If-Modified-Since": first.headers["last-modified"] } });
    assert.equal(changedByDate.status, 200);
  });

  test("code is sent compressed to a browser that takes it, with the same bytes", async () => {
    const plain = await get("/index.html");
    const zipped = await get("/index.html", { headers: { "Accept-Encoding": "gzip, br" } });
    assert.equal(zipped.headers["content-encoding"], "gzip");
    assert.deepEqual(gunzipSync(zipped.body), plain.body);
  });

  test("a hashed file's brotli copy beside it goes to browsers that take brotli, and only the file to others", async () => {
    const name = "numbrel.fedcba9876543210.js";
    const code = Buffer.from("console.log('the game');\n".repeat(200));
    writeFileSync(join(root, name), code);
    writeFileSync(join(root, `${name}.br`), brotliCompressSync(code));
    // An unhashed file's copy is never taken for it: index.html changes under its name.
    writeFileSync(join(root, "index.html.br"), brotliCompressSync(Buffer.from("stale")));
    const cases = [
      ["gzip, deflate, br, zstd", "br", (body) => brotliDecompressSync(body)],
      ["gzip", "gzip", (body) => gunzipSync(body)],
      ["", undefined, (body) => body],
    ];
    for (const [accepts, encoding, decode] of cases) {
      const answer = await get(`/${name}`, { headers: accepts ? { "Accept-Encoding": accepts } : {} });
      assert.equal(answer.status, 200);
      assert.equal(answer.headers["content-encoding"], encoding, accepts);
      assert.deepEqual(decode(answer.body), code, accepts);
      if (encoding !== "gzip") assert.equal(Number(answer.headers["content-length"]), answer.body.length, accepts);
      assert.match(answer.headers["cache-control"], /immutable/);
    }
    const page = await get("/index.html", { headers: { "Accept-Encoding": "br, gzip" } });
    assert.equal(page.headers["content-encoding"], "gzip");
    assert.doesNotMatch(gunzipSync(page.body).toString(), /stale/);
    // A folder in the copy's place is no copy.
    rmSync(join(root, `${name}.br`));
    mkdirSync(join(root, `${name}.br`));
    const withoutCopy = await get(`/${name}`, { headers: { "Accept-Encoding": "br, gzip" } });
    assert.equal(withoutCopy.headers["content-encoding"], "gzip");
    assert.deepEqual(gunzipSync(withoutCopy.body), code);
  });
});

describe("errors end the request, not the server", () => {
  test("a file removed before it is opened is 404", async () => {
    writeFileSync(join(root, "gone.txt"), "soon gone");
    const racing = await startServer({
      root, port: 0, quiet: true,
      openFile: (file) => {
        if (file.endsWith("gone.txt")) unlinkSync(file);
        return open(file, "r");
      },
    });
    try {
      const answer = await get("/gone.txt", { atPort: racing.address().port });
      assert.equal(answer.status, 404);
      await stillServes(racing.address().port);
    } finally {
      await stop(racing);
    }
  });

  test("a file removed while it is sent is sent whole", async () => {
    const file = join(root, "big.data");
    const size = 48 * 1024 * 1024;
    writeFileSync(file, Buffer.alloc(0));
    truncateSync(file, size);
    const answer = await get("/big.data", {
      onResponse: (res, done, fail) => {
        let got = 0, removed = false;
        res.on("data", (part) => {
          got += part.length;
          if (!removed) {
            removed = true;
            unlinkSync(file);
          }
        });
        res.on("end", () => done({ status: res.statusCode, got, length: Number(res.headers["content-length"]) }));
        res.on("error", fail);
      },
    });
    assert.equal(answer.status, 200);
    assert.equal(answer.length, size);
    assert.equal(answer.got, size);
    assert.equal((await get("/big.data")).status, 404);
    await stillServes();
  });

  test("a file over 2 GiB is streamed", async () => {
    const file = join(root, "huge.data");
    const size = 2 ** 31 + 4096;
    writeFileSync(file, Buffer.alloc(0));
    truncateSync(file, size); // sparse: no disk is used
    try {
      const answer = await get("/huge.data", {
        onResponse: (res, done) => {
          let got = 0;
          res.on("data", (part) => {
            got += part.length;
            if (got >= 1 << 20) {
              res.destroy(); // a megabyte is proof enough
              done({ status: res.statusCode, length: Number(res.headers["content-length"]), got });
            }
          });
        },
      });
      assert.equal(answer.status, 200);
      assert.equal(answer.length, size);
      assert.ok(answer.got >= 1 << 20);
      await stillServes();
    } finally {
      unlinkSync(file);
    }
  });

  test("a read that fails half-way cuts that answer short and nothing else", async () => {
    writeFileSync(join(root, "flaky.data"), Buffer.alloc(256 * 1024, 1));
    const failing = await startServer({
      root, port: 0, quiet: true,
      openFile: async (file) => {
        const handle = await open(file, "r");
        const createReadStream = handle.createReadStream.bind(handle);
        handle.createReadStream = (options) => {
          const stream = createReadStream({ ...options, highWaterMark: 16 * 1024 });
          let chunks = 0;
          stream.on("data", () => {
            if (++chunks === 2) stream.destroy(Object.assign(new Error("input/output error"), { code: "EIO" }));
          });
          return stream;
        };
        return handle;
      },
    });
    const at = failing.address().port;
    try {
      const outcome = await get("/flaky.data", {
        atPort: at,
        onResponse: (res, done) => {
          let got = 0;
          res.on("data", (part) => (got += part.length));
          res.on("end", () => done({ status: res.statusCode, got, complete: res.complete }));
          res.on("error", () => done({ status: res.statusCode, got, complete: false }));
          res.on("aborted", () => done({ status: res.statusCode, got, complete: false }));
        },
      }).catch((error) => ({ error }));
      assert.ok(outcome.error || (outcome.complete === false && outcome.got < 256 * 1024),
                `the cut answer looked whole: ${JSON.stringify(outcome)}`);
      await stillServes(at);
    } finally {
      await stop(failing);
    }
  });

  test("an unreadable file is 403", async () => {
    // Run as root, a file's mode stops no read: the server then runs as an unprivileged user.
    const file = join(root, "locked.data");
    writeFileSync(file, "locked");
    chmodSync(file, 0o000);
    const asRoot = process.getuid && process.getuid() === 0;
    const child = spawn(process.execPath, [join(here, "../../apps/web/serve.mjs"), "--root", root, "--port", "0"],
                        { stdio: ["ignore", "pipe", "inherit"], ...(asRoot ? { uid: 65534, gid: 65534 } : {}) });
    try {
      const at = await new Promise((done, fail) => {
        let text = "";
        child.stdout.on("data", (part) => {
          text += part;
          const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
          if (found) done(Number(found[1]));
        });
        child.on("exit", (code) => fail(new Error(`the server exited (${code}): ${text}`)));
      });
      const answer = await get("/locked.data", { atPort: at });
      assert.equal(answer.status, 403);
      assert.ok(!answer.body.includes("locked"));
      await stillServes(at);
      assert.equal(child.exitCode, null);
    } finally {
      child.kill();
      unlinkSync(file);
    }
  });
});

describe("only whole regular files", () => {
  test("a FIFO in the folder is 404 at once, however often asked, and stalls nothing", async () => {
    const fifo = join(root, "stuck.data");
    execFileSync("mkfifo", [fifo]);
    try {
      // More requests than libuv has threads: an open that waited would take them all.
      const answers = await Promise.all(Array.from({ length: 8 }, () => get("/stuck.data")));
      for (const answer of answers) assert.equal(answer.status, 404);
      await stillServes();
    } finally {
      unlinkSync(fifo);
    }
  });

  test("a file over the size limit is refused, one at it is sent", async () => {
    const limited = await startServer({ root, port: 0, quiet: true, maxFileBytes: 4096 });
    const at = limited.address().port;
    try {
      writeFileSync(join(root, "over.data"), Buffer.alloc(4097, 1));
      const over = await get("/over.data", { atPort: at });
      assert.equal(over.status, 403);
      assert.equal(over.body.includes(1), false);
      const fits = await get("/numbrel.0123456789abcdef.wasm", { atPort: at }); // 4096 bytes
      assert.equal(fits.status, 200);
      assert.equal(fits.body.length, 4096);
    } finally {
      unlinkSync(join(root, "over.data"));
      await stop(limited);
    }
  });

  // The file changes once the answer has begun (when its body stream is made).
  const changes = [
    // Appended to or rewritten, it is another file now: what was measured cannot be vouched for.
    ["grows", (file) => appendFileSync(file, Buffer.alloc(1000, 9)), false],
    ["shrinks", (file) => truncateSync(file, 1000), false],
    ["is rewritten in place", (file) => {
      writeFileSync(file, Buffer.alloc(64 * 1024, 5));
      const later = new Date(Date.now() + 5000);
      utimesSync(file, later, later);
    }, false],
  ];
  for (const [what, change, whole] of changes)
    test(`a file that ${what} while it is sent is sent ${whole ? "as it was measured" : "cut short, never whole-looking"}`, async () => {
      const file = join(root, "changing.data");
      const original = Buffer.alloc(64 * 1024, 3);
      writeFileSync(file, original);
      const changing = await startServer({
        root, port: 0, quiet: true,
        openFile: async (path) => {
          const handle = await open(path, "r");
          const createReadStream = handle.createReadStream.bind(handle);
          handle.createReadStream = (options) => {
            if (path.endsWith("changing.data")) change(path);
            return createReadStream(options);
          };
          return handle;
        },
      });
      const at = changing.address().port;
      try {
        const outcome = await get("/changing.data", {
          atPort: at,
          onResponse: (res, done) => {
            const parts = [];
            res.on("data", (part) => parts.push(part));
            res.on("end", () => done({ length: Number(res.headers["content-length"]), body: Buffer.concat(parts), complete: res.complete }));
            res.on("error", () => done({ complete: false }));
            res.on("aborted", () => done({ complete: false }));
          },
        }).catch(() => ({ complete: false }));
        if (whole) {
          assert.equal(outcome.complete, true);
          assert.equal(outcome.length, original.length);
          assert.deepEqual(outcome.body, original);
        } else {
          assert.equal(outcome.complete, false, "a changed file looked whole");
        }
        await stillServes(at);
      } finally {
        unlinkSync(file);
        await stop(changing);
      }
    });
});

// Many random requests against an independent reading of what they name; a fixed number of
// inputs from a fixed seed, so a failure names an input that fails again.
describe("request paths and validators, at random", () => {
  const random = (() => {
    let a = 0x9e3779b9;
    return () => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = a;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  })();
  const pick = (list) => list[Math.floor(random() * list.length)];

  /** What a request path names under base, worked out segment by segment; null when outside. */
  function expectedFile(base, urlPath) {
    let path;
    try {
      path = decodeURIComponent(urlPath.split("?")[0].split("#")[0]);
    } catch {
      return null;
    }
    if (path.includes("\0") || path.includes("\\")) return null;
    if (path.endsWith("/")) path += "index.html";
    const stack = base.split("/").filter(Boolean);
    const depth = stack.length;
    for (const part of path.split("/")) {
      if (part === "" || part === ".") continue;
      if (part === "..") {
        if (stack.length) stack.pop();
      } else stack.push(part);
    }
    // The root itself is named (and answered 404, a folder); anything above it is not.
    if (stack.length < depth || stack.slice(0, depth).join("/") !== base.split("/").filter(Boolean).join("/")) return null;
    return "/" + stack.join("/");
  }

  test("a path names a file under the root, or nothing", () => {
    const base = "/srv/site";
    const parts = ["a", "sub", "..", ".", "", "%2e", "%2E%2e", "%2f", "%2F..", "%5c", "%00", "%", "%E0%A4%A", "?q=..",
                   "#..", "index.html", "é", "%C3%A9", "\\", "site", "srv", "%25", "..%2f..", " "];
    for (let i = 0; i < 20000; ++i) {
      const count = 1 + Math.floor(random() * 6);
      let url = random() < 0.9 ? "/" : "";
      for (let k = 0; k < count; ++k) url += (k ? "/" : "") + pick(parts);
      if (random() < 0.2) url += "/";
      const got = fileFor(base, url);
      assert.equal(got, expectedFile(base, url), url);
      if (got !== null) assert.ok((got === base || got.startsWith(base + "/")) && !got.includes("\0"), url);
    }
  });

  test("a copy is current by its tag, or else by its date, never by a tag that differs", () => {
    const tags = ['W/"10-1"', '"10-1"', 'W/"a-2"', '"ff-3"', "*", 'W/"0-0"', "junk", ""];
    for (let i = 0; i < 20000; ++i) {
      const size = Math.floor(random() * 4096), mtimeMs = 1.6e12 + Math.floor(random() * 1e10) + random();
      const etag = `W/"${size.toString(16)}-${Math.floor(mtimeMs).toString(16)}"`;
      const offered = Array.from({ length: Math.floor(random() * 4) }, () => pick(tags));
      const mine = random() < 0.3;
      if (mine) offered.splice(Math.floor(random() * (offered.length + 1)), 0, random() < 0.5 ? etag : etag.slice(2));
      const headers = {};
      if (random() < 0.7) headers["if-none-match"] = offered.join(random() < 0.5 ? "," : " , ");
      const skew = Math.floor(random() * 5) - 2; // seconds before or after the file's own
      if (random() < 0.6) headers["if-modified-since"] = new Date(Math.floor(mtimeMs / 1000) * 1000 + skew * 1000).toUTCString();
      const got = notModified(headers, etag, mtimeMs);
      if (headers["if-none-match"] !== undefined) {
        const listed = headers["if-none-match"].split(",").map((t) => t.trim());
        assert.equal(got, listed.includes("*") || listed.some((t) => t.replace(/^W\//, "") === etag.slice(2)), JSON.stringify(headers));
      } else {
        assert.equal(got, headers["if-modified-since"] !== undefined && skew >= 0, JSON.stringify(headers));
      }
    }
  });
});

test("with a certificate and its key it serves HTTPS, which a client trusting the certificate accepts", async () => {
  // A throw-away self-signed certificate for 127.0.0.1, made as scripts/web --https makes its own.
  const dir = mkdtempSync(join(tmpdir(), "numbrel-tls-"));
  try {
    const { execFileSync } = await import("node:child_process");
    const { readFileSync } = await import("node:fs");
    const https = await import("node:https");
    execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", join(dir, "key.pem"),
                             "-out", join(dir, "cert.pem")], { stdio: "ignore" });
    const cert = readFileSync(join(dir, "cert.pem"));
    const secure = await startServer({ root, port: 0, quiet: true, tls: { cert, key: readFileSync(join(dir, "key.pem")) } });
    try {
      const get = (options) => new Promise((done, fail) => {
        https.get({ host: "127.0.0.1", port: secure.address().port, path: "/sub/inner.txt", ...options }, (response) => {
          let body = "";
          response.on("data", (chunk) => (body += chunk));
          response.on("end", () => done({ status: response.statusCode, body }));
        }).on("error", fail);
      });
      assert.deepEqual(await get({ ca: cert }), { status: 200, body: "inner" });
      // A client that does not trust it is refused at the handshake: no plain answer either.
      await assert.rejects(get({}), /self-signed|self signed/);
    } finally {
      await stop(secure);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
