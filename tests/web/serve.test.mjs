// The page's static server: what it refuses, how browsers may cache what it sends, and that no
// request ends it (unreadable files, files removed mid-request, files too big to read at once,
// read errors half-way). A small site in a temporary folder; no browser.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { request } from "node:http";
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, unlinkSync, utimesSync, writeFileSync } from "node:fs";
import { open } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gunzipSync } from "node:zlib";

import { startServer } from "../../apps/web/serve.mjs";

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
