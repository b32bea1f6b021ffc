#!/usr/bin/python3
"""A scripted DAV server on 127.0.0.1 and a free port that answers the way a broken or
hostile server would. The first path part chooses the behaviour, the second its size:

  /deep/N/...     a 207 whose only property nests N elements deep
  /endless/...    a 207 whose chunked body never ends (about 40 MB a second, a fast network's pace)
  /trickle/MS/... a 207 that sends one byte of its body every MS milliseconds, for ever
  /huge/MB/...    a 207 of MB megabytes: responses with a card of about 10 KB each
  /many/N/...     a 207 (sync-collection or listing) naming N members with their ETags, and
                  a multiget that answers each href asked for with a small card
  /gap/...        a multiget that answers the first href asked for with 404, the rest with cards
  /digest/...     Digest authentication only (qop auth, MD5); behind it a small address book
  /loop/...       301 to itself
  /moved/...      301 to the same path on the next port of the same host
  /cut/...        a 207 whose Content-Length promises more than is sent before the close
  /hangput/...    PROPFIND and REPORT answer as /many/3; PUT and DELETE are never answered

Every request is logged as "METHOD PATH STATUS" ("-" while no status was sent); prints
"PORT <n>" once it listens. --user and --password are the Digest account.
"""

import argparse
import hashlib
import os
import re
import socketserver
import sys
import threading
import time

XML_HEAD = b'<?xml version="1.0" encoding="utf-8"?>\n'
MS_OPEN = b'<d:multistatus xmlns:d="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">'
MS_CLOSE = b"</d:multistatus>"


def card(uid, size=0):
    note = ("NOTE:" + "x" * max(0, size - 120) + "\r\n") if size > 120 else ""
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:Person %s\r\nBDAY:1980-02-%02d\r\n%sEND:VCARD\r\n"
            % (uid, uid, 1 + hash(uid) % 28, note)).encode()


def response(href, etag, data=None):
    prop = b"<d:getetag>\"%s\"</d:getetag>" % etag.encode()
    if data is not None:
        prop += b"<card:address-data>" + data.replace(b"&", b"&amp;").replace(b"<", b"&lt;") + b"</card:address-data>"
    return (b"<d:response><d:href>" + href.encode() + b"</d:href><d:propstat><d:prop>" + prop +
            b"</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>")


class Handler(socketserver.StreamRequestHandler):
    timeout = 600

    def log(self, method, path, status):
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write("%s %s %s\n" % (method, path, status))

    def send_head(self, status, headers):
        lines = ["HTTP/1.1 %s" % status] + ["%s: %s" % h for h in headers]
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.wfile.flush()

    def answer(self, status, body=b"", content_type="application/xml; charset=utf-8", extra=()):
        self.send_head(status, [("Content-Type", content_type), ("Content-Length", str(len(body)))] + list(extra))
        self.wfile.write(body)
        self.wfile.flush()

    def handle(self):
        while True:
            line = self.rfile.readline(65537)
            if not line:
                return
            parts = line.decode("latin-1").split()
            if len(parts) < 2:
                return
            method, target = parts[0], parts[1]
            headers = {}
            while True:
                h = self.rfile.readline(65537)
                if h in (b"\r\n", b"\n", b""):
                    break
                name, _, value = h.decode("latin-1").partition(":")
                headers[name.strip().lower()] = value.strip()
            body = self.rfile.read(int(headers.get("content-length", "0") or 0))
            path = target.split("?", 1)[0]
            if not self.dispatch(method, path, headers, body):
                return

    # True when the connection may take another request.
    def dispatch(self, method, path, headers, body):
        segments = [s for s in path.split("/") if s]
        mode = segments[0] if segments else ""
        arg = segments[1] if len(segments) > 1 else ""
        number = int(arg) if arg.isdigit() else 0
        if mode == "deep":
            depth = number or 50000
            inner = b"<d:x>" * depth + b"</d:x>" * depth
            self.log(method, path, 207)
            self.answer("207 Multi-Status", XML_HEAD + MS_OPEN + b"<d:response><d:href>" + path.encode() +
                        b"</d:href><d:propstat><d:prop><d:displayname>" + inner +
                        b"</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" +
                        MS_CLOSE)
            return True
        if mode == "endless":
            self.log(method, path, 207)
            self.send_head("207 Multi-Status", [("Content-Type", "application/xml"), ("Transfer-Encoding", "chunked")])
            chunk = b"".join(response("/endless/x%d.vcf" % i, "e%d" % i) for i in range(200))
            self.write_chunk(XML_HEAD + MS_OPEN)
            try:
                while True:
                    self.write_chunk(chunk)
                    time.sleep(0.001)
            except OSError:
                return False
        if mode == "trickle":
            self.log(method, path, 207)
            self.send_head("207 Multi-Status", [("Content-Type", "application/xml"), ("Transfer-Encoding", "chunked")])
            text = XML_HEAD + MS_OPEN + b"<d:response><d:href>/trickle/a.vcf</d:href>" + b" " * 10000000
            try:
                for i in range(len(text)):
                    self.write_chunk(text[i:i + 1])
                    time.sleep((number or 1000) / 1000.0)
            except OSError:
                pass
            return False
        if mode == "huge":
            size = (number or 100) * 1024 * 1024
            one = len(response("/huge/%08d.vcf" % 0, "%08d" % 0, card("%08d" % 0, 10000)))
            count = max(1, (size - 200) // one)
            total = len(XML_HEAD + MS_OPEN) + count * one + len(MS_CLOSE)
            self.log(method, path, 207)
            self.send_head("207 Multi-Status", [("Content-Type", "application/xml"), ("Content-Length", str(total))])
            try:
                self.wfile.write(XML_HEAD + MS_OPEN)
                batch = []
                for i in range(count):
                    batch.append(response("/huge/%08d.vcf" % i, "%08d" % i, card("%08d" % i, 10000)))
                    if len(batch) == 50:
                        self.wfile.write(b"".join(batch))
                        batch = []
                self.wfile.write(b"".join(batch) + MS_CLOSE)
                self.wfile.flush()
            except OSError:
                return False
            return True
        if mode in ("many", "hangput", "gap"):
            if method in ("PUT", "DELETE") and mode == "hangput":
                self.log(method, path, "-")
                time.sleep(3600)
                return False
            base = "/%s/%s/" % (mode, arg) if arg else "/%s/" % mode
            if method == "REPORT" and b"multiget" in body:
                hrefs = [h.decode() for h in re.findall(rb"<[^>]*href>([^<]*)</", body)]
                parts = []
                for i, href in enumerate(hrefs):
                    if mode == "gap" and i == 0:
                        parts.append(b"<d:response><d:href>" + href.encode() +
                                     b"</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>")
                    else:
                        name = href.rsplit("/", 1)[-1]
                        parts.append(response(href, "e-" + name, card(name)))
                self.log(method, path, 207)
                self.answer("207 Multi-Status", XML_HEAD + MS_OPEN + b"".join(parts) + MS_CLOSE)
                return True
            count = number if mode == "many" else 3
            token = b"<d:sync-token>http://example.org/sync/1</d:sync-token>" if method == "REPORT" else b""
            own = (b"<d:response><d:href>" + base.encode() + b"</d:href><d:propstat><d:prop><d:resourcetype>"
                   b"<d:collection/><card:addressbook/></d:resourcetype><d:getetag>\"book\"</d:getetag></d:prop>"
                   b"<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>") if method == "PROPFIND" else b""
            members = b"".join(response("%sm%06d.vcf" % (base, i), "e-m%06d.vcf" % i) for i in range(count))
            self.log(method, path, 207)
            self.answer("207 Multi-Status", XML_HEAD + MS_OPEN + own + members + token + MS_CLOSE)
            return True
        if mode == "digest":
            if not self.digest_ok(method, headers):
                nonce = hashlib.md5(os.urandom(16)).hexdigest()
                self.log(method, path, 401)
                self.answer("401 Unauthorized", b"Please log in.", "text/plain",
                            [("WWW-Authenticate", 'Digest realm="Hostile", qop="auth", algorithm=MD5, nonce="%s", '
                                                  'opaque="%s"' % (nonce, hashlib.md5(nonce.encode()).hexdigest()))])
                return True
            self.log(method, path, 207)
            self.answer("207 Multi-Status", XML_HEAD + MS_OPEN + response("/digest/a.vcf", "e-a") + MS_CLOSE)
            return True
        if mode == "loop":
            self.log(method, path, 301)
            self.answer("301 Moved Permanently", b"", "text/plain", [("Location", path)])
            return True
        if mode == "moved":
            self.log(method, path, 301)
            self.answer("301 Moved Permanently", b"", "text/plain",
                        [("Location", "http://127.0.0.1:%d%s" % (self.server.server_address[1] + 1, path))])
            return True
        if mode == "cut":
            text = XML_HEAD + MS_OPEN + response("/cut/a.vcf", "e-a") * 20 + MS_CLOSE
            self.log(method, path, 207)
            self.send_head("207 Multi-Status", [("Content-Type", "application/xml"), ("Content-Length", str(len(text)))])
            self.wfile.write(text[:len(text) // 3])
            self.wfile.flush()
            return False
        self.log(method, path, 404)
        self.answer("404 Not Found", b"", "text/plain")
        return True

    def write_chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

    def digest_ok(self, method, headers):
        header = headers.get("authorization", "")
        if not header.startswith("Digest "):
            return False
        fields = dict((k, v.strip('"')) for k, v in re.findall(r'(\w+)=("[^"]*"|[^,\s]*)', header[7:]))
        if fields.get("username") != self.server.user:
            return False
        ha1 = hashlib.md5(("%s:%s:%s" % (self.server.user, fields.get("realm"), self.server.password)).encode())
        ha2 = hashlib.md5(("%s:%s" % (method, fields.get("uri"))).encode())
        expected = hashlib.md5(("%s:%s:%s:%s:%s:%s" % (ha1.hexdigest(), fields.get("nonce"), fields.get("nc"),
                                                         fields.get("cnonce"), fields.get("qop"),
                                                         ha2.hexdigest())).encode()).hexdigest()
        return fields.get("response") == expected


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", default="anna")
    parser.add_argument("--password", default="geheim")
    options = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = options.log
    server.log_lock = threading.Lock()
    server.user = options.user
    server.password = options.password
    print("PORT %d" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
