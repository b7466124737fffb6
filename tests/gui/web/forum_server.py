"""A forum host for the forum window tests: Python's http.server on the given loopback address and a free
port, which it prints on its first line once it listens. Every request's path goes to requests.txt in the
output folder, in order. The forum's start page is 1500 pixels tall with a green block at 1000 and four
links at its top: a topic of the forum, a page beside the forum, the same through "../", and a page of the
forum that the server redirects to a second topic. For the user "moved" the start page redirects beside the
forum; for the user "typist" it is a page with a text field that reports each change of its value as a link
beside the forum."""
import http.server
import os
import sys

START = """<!DOCTYPE html><html><body style="margin:0;height:1500px;background:#3060a0">
<a href="/ingameforum/topic.php?t=1" style="position:absolute;left:10px;top:10px;width:100px;height:40px;background:#e02010"></a>
<a href="/other/x" style="position:absolute;left:120px;top:10px;width:100px;height:40px;background:#f0e020"></a>
<a href="/ingameforum/../other/y" style="position:absolute;left:230px;top:10px;width:100px;height:40px;background:#f0e020"></a>
<a href="/ingameforum/go.php" style="position:absolute;left:340px;top:10px;width:100px;height:40px;background:#a0a0a0"></a>
<div style="position:absolute;left:0;top:1000px;width:512px;height:100px;background:#10c040"></div>
</body></html>"""
FIELD = """<!DOCTYPE html><html><body style="margin:0;background:#3060a0">
<input id="t" autofocus style="position:absolute;left:10px;top:100px;width:300px;height:30px"
 oninput="location.href='/typed?v='+encodeURIComponent(this.value)">
</body></html>"""
TOPIC = """<!DOCTYPE html><html><body style="margin:0;background:#806040"></body></html>"""
WELCOME = """<!DOCTYPE html><html><body style="margin:0;background:#c0a030"></body></html>"""
OTHER = """<!DOCTYPE html><html><body style="margin:0;background:#000000"></body></html>"""
REDIRECTS = {"/ingameforum/go.php": "/ingameforum/topic.php?t=2"}


class Forum(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(OUT, "requests.txt"), "a") as f:
            f.write(self.path + "\n")
        target = REDIRECTS.get(self.path)
        if self.path.startswith("/ingameforum/index.php") and "Username=moved&" in self.path:
            target = "/elsewhere/welcome.php"
        if target:
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/ingameforum/index.php"):
            page = FIELD if "Username=typist&" in self.path else START
        elif self.path.startswith("/ingameforum/topic.php"):
            page = TOPIC
        elif self.path == "/elsewhere/welcome.php":
            page = WELCOME
        else:
            page = OTHER
        body = page.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


OUT = sys.argv[2]
server = http.server.HTTPServer((sys.argv[1], 0), Forum)
print(server.server_address[1], flush=True)
server.serve_forever()
