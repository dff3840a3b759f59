# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
"""From the side panel to a phone's report and back, by accessible names and mouse clicks:
"completed" opens the list, the row is found by its phone, its "View Details" opens the report,
and "Back" returns to the list."""

import bench_desktop as desk
from bench_desktop import pyatspi


def list_to_report(bench):
    bench.plug("emulator-5562", "Fairphone", "FP5", "13", "FP5SERIAL01", [(f"c{i}", 1) for i in range(20)])
    bench.start()
    # Once the phone's card says so, its record is being stored.
    bench.wait_for("the completed card",
                   lambda n: "FP5SERIAL01" in n.name and "Testing complete" in n.description)

    bench.click(bench.wait_for("the side panel's entry", desk.named(pyatspi.ROLE_PUSH_BUTTON, "completed")))
    bench.wait_for("the search field", lambda n: n.name == "Search Phone" and desk.showing(n)
                   and n.getState().contains(pyatspi.STATE_EDITABLE))
    row = bench.wait_for("the phone's row", desk.named(pyatspi.ROLE_LIST_ITEM, "Fairphone FP5"))

    details = [n for n in bench.find_all(desk.named(pyatspi.ROLE_PUSH_BUTTON, "View Details"))
               if n.description == row.name]
    desk.check(len(details) == 1, f"{len(details)} \"View Details\" buttons for {row.name!r}")
    bench.click(details[0])
    bench.wait_for("the report's title", lambda n: n.name == "Diagnostic Report" and desk.showing(n))
    bench.wait_for("the report's download button", desk.named(pyatspi.ROLE_PUSH_BUTTON, "Download Report"))

    bench.click(bench.wait_for("the report's back button", desk.named(pyatspi.ROLE_PUSH_BUTTON, "Back")))
    bench.wait_until("the report page gone",
                     lambda: not bench.find_all(lambda n: n.name == "Diagnostic Report" and desk.showing(n)))
    bench.wait_for("the list again", desk.named(pyatspi.ROLE_LIST_ITEM, "Fairphone FP5"))


if __name__ == "__main__":
    desk.run(list_to_report)
