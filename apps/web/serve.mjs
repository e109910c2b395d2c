// A small static server for the built page (build-web/site). Node's standard library only.
//
//   node apps/web/serve.mjs [--root DIR] [--bind ADDRESS] [--port N]
//
// It binds to 127.0.0.1 unless told otherwise: serving to a phone on the same network takes
// an explicit --bind 0.0.0.0 (or the machine's own address). Only files under the root are
// served, read-only; anything else is 404.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";
import { networkInterfaces } from "node:os";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
  ".css": "text/css; charset=utf-8",
};
// Code compresses well; the data file is mostly MP3 and PNG, which do not.
const COMPRESSED = new Set([".html", ".js", ".mjs", ".wasm", ".json", ".css"]);

/** The file under root for a request path, or null when the path leaves root. */
export function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split("?")[0].split("#")[0]);
  } catch {
    return null;
  }
  if (path.includes("\0")) return null;
  if (path.endsWith("/")) path += "index.html";
  const base = resolve(root);
  const file = resolve(join(base, path));
  return file === base || file.startsWith(base + sep) ? file : null;
}

/** Starts serving root; resolves to the listening server (port 0 picks a free port). */
export function startServer({ root, host = "127.0.0.1", port = 8080, quiet = false }) {
  const cache = new Map(); // file -> { mtimeMs, gzip }
  const server = createServer(async (request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    const file = fileFor(root, request.url || "/");
    let info = null;
    try {
      info = file && (await stat(file));
    } catch {
      info = null;
    }
    if (!info || !info.isFile()) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const type = TYPES[extname(file)] || "application/octet-stream";
    let body = await readFile(file);
    const headers = { "Content-Type": type, "Cache-Control": "no-cache", "X-Content-Type-Options": "nosniff" };
    if (COMPRESSED.has(extname(file)) && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      let entry = cache.get(file);
      if (!entry || entry.mtimeMs !== info.mtimeMs) {
        entry = { mtimeMs: info.mtimeMs, gzip: gzipSync(body) };
        cache.set(file, entry);
      }
      body = entry.gzip;
      headers["Content-Encoding"] = "gzip";
      headers["Vary"] = "Accept-Encoding";
    }
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
    if (!quiet) console.log(`${request.method} ${request.url} ${body.length}`);
  });
  return new Promise((resolvePromise, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolvePromise(server));
  });
}

function parseArguments(argv) {
  const options = { root: resolve(fileURLToPath(import.meta.url), "../../../build-web/site"), host: "127.0.0.1", port: 8080 };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i], value = argv[i + 1];
    if (name === "--root" && value) options.root = resolve(argv[++i]);
    else if (name === "--bind" && value) options.host = argv[++i];
    else if (name === "--port" && value && /^\d+$/.test(value) && Number(value) < 65536) options.port = Number(argv[++i]);
    else throw new Error(`unknown argument '${name}' (use --root DIR, --bind ADDRESS, --port N)`);
  }
  return options;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(2);
  }
  startServer(options)
    .then((server) => {
      const { port } = server.address();
      console.log(`serving ${options.root} on http://${options.host.includes(":") ? `[${options.host}]` : options.host}:${port}/`);
      if (options.host === "127.0.0.1" || options.host === "localhost")
        console.log("only this machine can reach it; --bind 0.0.0.0 opens it to the local network");
      if (options.host === "0.0.0.0") {
        // The addresses a phone on the same network can open.
        for (const list of Object.values(networkInterfaces()))
          for (const address of list || [])
            if (address.family === "IPv4" && !address.internal) console.log(`  http://${address.address}:${port}/`);
      }
    })
    .catch((error) => {
      console.error(`serve: cannot listen on ${options.host}:${options.port}: ${error.message}`);
      process.exit(1);
    });
}
