#!/usr/bin/env python3
"""Writes months of the GTK diary's data folder with that diary's own storage code.

    rednotebook_fixture.py <data folder> <months.json>

months.json maps "YYYY-MM" to its days, each day's number to its content as the diary keeps it:
{"text": "...", "<tag>": null, "<category>": {"<entry>": null}}.
"""
import json
import sys

sys.path.insert(0, "/usr/share/rednotebook")

from rednotebook import data, storage  # noqa: E402


def main():
    folder, description = sys.argv[1], sys.argv[2]
    with open(description, encoding="utf-8") as file:
        months = json.load(file)
    written = {}
    for name, days in months.items():
        year, month = (int(part) for part in name.split("-"))
        content = {int(day): value for day, value in days.items()}
        written[name] = data.Month(year, month, content)
    storage.save_months_to_disk(written, folder, saveas=True)


if __name__ == "__main__":
    main()
