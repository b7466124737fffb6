"""A mail server for the bug-report mail tests: aiosmtpd on the given loopback address and port. Each mail
received becomes a folder mail<N> under the output folder, holding the envelope, the raw message, its
header fields in order, and each leaf part as split and decoded by Python's email package."""
import email
import os
import signal
import sys

from aiosmtpd.controller import Controller


class Saver:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        final = os.path.join(self.out, "mail%d" % self.count)
        self.count += 1
        work = final + ".tmp"
        os.makedirs(work)
        raw = envelope.original_content
        with open(os.path.join(work, "envelope.txt"), "w") as f:
            f.write(envelope.mail_from + "\n")
            for rcpt in envelope.rcpt_tos:
                f.write(rcpt + "\n")
        with open(os.path.join(work, "raw.eml"), "wb") as f:
            f.write(raw)
        message = email.message_from_bytes(raw)
        with open(os.path.join(work, "headers.txt"), "w") as f:
            for name, value in message.items():
                f.write("%s: %s\n" % (name, value))
        leaves = [p for p in message.walk() if not p.is_multipart()]
        for index, part in enumerate(leaves):
            with open(os.path.join(work, "part%d.bin" % index), "wb") as f:
                f.write(part.get_payload(decode=True) or b"")
            with open(os.path.join(work, "part%d.txt" % index), "w") as f:
                for name, value in part.items():
                    f.write("%s: %s\n" % (name, value))
                f.write("filename=%s\n" % part.get_filename())
        os.rename(work, final)
        return "250 Message accepted for delivery"


def main():
    host, port, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    controller = Controller(Saver(out), hostname=host, port=port)
    controller.start()
    signal.signal(signal.SIGTERM, lambda *_: (controller.stop(), sys.exit(0)))
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
