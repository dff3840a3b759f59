# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
"""A phone's card, found by its serial number on the accessibility bus, says the run under way
and then the run's outcome in its description."""

import bench_desktop as desk

SERIAL = "A11Y7734QX"


def card_outcome(bench):
    checks = [(f"check{i:02d}", 1) for i in range(19)] + [("camera", 0)]
    bench.plug("emulator-5560", "Google", "Pixel 7", "14", SERIAL, checks)
    bench.start()

    card = bench.wait_for("card named by its serial",
                          lambda n: SERIAL in n.name and n.getRole() != desk.pyatspi.ROLE_STATIC)
    # Its title as the card shows it (the start of maker and model), then its serial number.
    desk.check(card.name.startswith("Google") and card.name.endswith(f", serial number {SERIAL}"),
               f"the card is named {card.name!r}")

    def described(text):
        return lambda: any(text in c.description for c in bench.find_all(lambda n: n.name == card.name))

    bench.wait_until("the card describing its run under way", described("Testing: "))
    bench.wait_until("the card describing the run's outcome",
                     described("Testing complete. 1 check failed: camera"))


if __name__ == "__main__":
    desk.run(card_outcome)
