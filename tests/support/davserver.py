#!/usr/bin/python3
"""A real address-book and calendar server for the tests, on 127.0.0.1 and a free port.

Runs Radicale or Xandikos (their own WSGI applications, as a web server hosts them) with a
storage folder of its own, one user from an htpasswd file, and optionally TLS. Every request
is written to a log file ("METHOD PATH STATUS" a line), so tests can count what a client
sent. Prints "PORT <n>" once it listens.

Radicale checks the password itself (htpasswd). Xandikos has no login of its own (it is
meant to sit behind a web server that does it), so Basic authentication against the same
htpasswd file is put in front of it here, as that web server would.
"""

import argparse
import base64
import io
import json
import os
import socketserver
import ssl
import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, WSGIServer, make_server


def read_htpasswd(path):
    users = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if ":" in line:
                user, password = line.split(":", 1)
                users[user] = password
    return users


def radicale_app(storage, htpasswd, user):
    import radicale
    import radicale.config

    configuration = radicale.config.load()
    configuration.update(
        {
            "storage": {"filesystem_folder": storage, "_filesystem_fsync": "False"},
            "auth": {"type": "htpasswd", "htpasswd_filename": htpasswd, "htpasswd_encryption": "plain"},
            "rights": {"type": "owner_only"},
            "logging": {"level": "warning"},
        },
        "test",
        privileged=True,
    )
    # One address book and one calendar for the user, as a user sets them up in the web
    # interface or a client.
    root = os.path.join(storage, "collection-root", user)
    for name, props in (
        ("kontakte", {"tag": "VADDRESSBOOK", "D:displayname": "Kontakte"}),
        ("kalender", {"tag": "VCALENDAR", "D:displayname": "Geburtstage",
                      "C:supported-calendar-component-set": "VEVENT"}),
    ):
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        props_file = os.path.join(folder, ".Radicale.props")
        if not os.path.exists(props_file):
            with open(props_file, "w", encoding="utf-8") as f:
                json.dump(props, f)
    paths = {"addressbook": "/%s/kontakte/" % user, "calendar": "/%s/kalender/" % user}
    return radicale.Application(configuration), paths


class BasicAuth:
    def __init__(self, app, users, realm):
        self.app = app
        self.users = users
        self.realm = realm

    def __call__(self, environ, start_response):
        header = environ.get("HTTP_AUTHORIZATION", "")
        if header.startswith("Basic "):
            try:
                user, password = base64.b64decode(header[6:]).decode("utf-8").split(":", 1)
            except (ValueError, UnicodeDecodeError):
                user, password = None, None
            if user is not None and self.users.get(user) == password:
                environ["REMOTE_USER"] = user
                return self.app(environ, start_response)
        start_response("401 Unauthorized", [("WWW-Authenticate", 'Basic realm="%s"' % self.realm),
                                            ("Content-Type", "text/plain")])
        return [b"Please log in."]


def xandikos_app(storage, htpasswd, user):
    from xandikos.web import XandikosApp, XandikosBackend
    from xandikos.wsgi_helpers import WellknownRedirector

    principal = "/%s/" % user
    backend = XandikosBackend(storage)
    if not os.path.isdir(os.path.join(storage, user)):
        backend.create_principal(principal, create_defaults=True)
    else:
        backend._mark_as_principal(principal)
    dav = XandikosApp(backend, current_user_principal=principal)
    lock = threading.Lock()

    def serialised(environ, start_response):
        # Xandikos' WSGI request (0.2.8) names headers after their environ keys ("IF_MATCH"),
        # so it never finds "If-Match", "If-None-Match" or "Depth" and ignores them; its own
        # web server (aiohttp) hands the real names. Give it those as well.
        for key, value in list(environ.items()):
            if key.startswith("HTTP_"):
                environ["HTTP_" + key[5:].replace("_", "-")] = value
        # Xandikos runs every request on one event loop; one at a time here as well.
        with lock:
            return list(dav.handle_wsgi_request(environ, start_response))

    app = WellknownRedirector(serialised, "/")
    paths = {"addressbook": principal + "contacts/addressbook/", "calendar": principal + "calendars/calendar/"}
    return BasicAuth(app, read_htpasswd(htpasswd), "Xandikos"), paths


class RequestLog:
    def __init__(self, app, path):
        self.app = app
        self.file = open(path, "a", encoding="utf-8", buffering=1)
        self.lock = threading.Lock()

    def __call__(self, environ, start_response):
        status_seen = []

        def recording_start(status, headers, exc_info=None):
            status_seen.append(status.split(" ", 1)[0])
            return start_response(status, headers, exc_info) if exc_info else start_response(status, headers)

        # wsgiref hands the socket itself as the input, which never ends on a kept
        # connection; servers like gunicorn end it at Content-Length, and Xandikos reads to
        # the end.
        length = int(environ.get("CONTENT_LENGTH") or 0)
        environ["wsgi.input"] = io.BytesIO(environ["wsgi.input"].read(length) if length > 0 else b"")
        body = self.app(environ, recording_start)
        body = list(body)
        with self.lock:
            self.file.write("%s %s %s\n" % (environ["REQUEST_METHOD"], environ.get("PATH_INFO", ""),
                                            status_seen[0] if status_seen else "-"))
        return body


class ThreadingServer(socketserver.ThreadingMixIn, WSGIServer):
    daemon_threads = True


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=("radicale", "xandikos"), required=True)
    parser.add_argument("--storage", required=True)
    parser.add_argument("--htpasswd", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()

    if options.kind == "radicale":
        app, paths = radicale_app(options.storage, options.htpasswd, options.user)
    else:
        app, paths = xandikos_app(options.storage, options.htpasswd, options.user)
    server = make_server("127.0.0.1", options.port, RequestLog(app, options.log), server_class=ThreadingServer,
                         handler_class=QuietHandler)
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1])
    print("ADDRESSBOOK %s" % paths["addressbook"])
    print("CALENDAR %s" % paths["calendar"])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
