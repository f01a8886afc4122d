#!/usr/bin/python3
"""KELVARO's CSV exchange against CHIRP's own generic CSV driver.

Usage: chirp_client_test.py KELVARO_BINARY

CHIRP loads KELVARO's exports and every memory is compared with the bank; files that CHIRP
saves are imported; banks taken out as CSV, and through CHIRP, come back as the same bank
files; a bank put into radios' images with CHIRP's import logic and brought back as CHIRP's
editor saves pasted memories merges back with nothing changed that the user did not change.
Exits 77 (skipped) when CHIRP is not installed: apt-get install chirp.
"""

import contextlib
import decimal
import importlib
import io
import os
import pickle
import subprocess
import sys
import tempfile
import unittest

# CHIRP's driver writes its files in the locale's encoding; the exchange is UTF-8.
if sys.flags.utf8_mode == 0:
    os.execv(sys.executable, [sys.executable, "-X", "utf8"] + sys.argv)

SCRATCH = tempfile.TemporaryDirectory(prefix="kelvaro-chirp-")
os.environ["HOME"] = SCRATCH.name  # whatever CHIRP may keep, it keeps here
try:
    from chirp import chirp_common, import_logic, memmap
    from chirp.drivers.generic_csv import CSVRadio
except ImportError as missing:
    print("SKIPPED: CHIRP's CSV driver is not installed (%s); apt-get install chirp" % missing)
    sys.exit(77)

KELVARO = None


# Bank files as KELVARO writes them: code page 437, CR LF, a final Ctrl-Z. Frequencies are
# given as the file writes them (seven significant digits, or exactly where those cannot hold
# the frequency).
class Bank:
    def __init__(self, number, description, count, first):
        self.number = number
        self.description = description
        self.count = count
        self.first = first
        self.channels = {}

    def channel(self, number, frequency, mode="", location="", description="", other=""):
        self.channels[number] = (frequency, mode, location, description, other)
        return self

    @property
    def slot_base(self):
        return 0 if self.first in range(0, 1000, 100) else 1

    def file_bytes(self):
        def text(value, width):
            return '"' + value[:width].ljust(width) + '"'

        lines = ['%d,"%s"' % (self.number, self.description), "%d,%d" % (self.count, self.first)]
        for slot in range(self.slot_base, self.count + 1):
            number = slot + self.first - self.slot_base
            if number not in self.channels:
                lines.append('%d,"","","","",""' % number)
                continue
            frequency, mode, location, description, other = self.channels[number]
            lines.append("%d" % number)
            lines.append("%s,%s,%s" % (frequency, text(mode, 3), text(location, 15)))
            lines.append("%s,%s" % (text(description, 20), text(other, 25)))
        return ("\r\n".join(lines) + "\r\n").encode("cp437") + b"\x1a"

    def options(self):
        return ["--description", self.description, "--first-channel", str(self.first),
                "--channels", str(self.count)]


def hertz(frequency):
    return int(decimal.Decimal(frequency) * 1000000)


def police():
    bank = Bank(3, "Police and fire", 12, 1)
    bank.channel(1, "154.135", "FM", "Downtown", "Dispatch", "Channel A")
    bank.channel(2, "151.1375", "NFM", "County", "Sheriff, north", "")
    bank.channel(7, "460.025", "AM", "", "Tactical", "Encrypted at times")
    bank.channel(12, "1240.0125", "USB", "Hill", "Beacon", "")
    return bank


def every_slot_from_100():
    bank = Bank(0, "EVERY SLOT OF A ROW IN USE", 105, 100)
    for number in range(100, 206):
        frequency = ("%.3f" % (118 + 0.025 * number)).rstrip("0").rstrip(".")
        bank.channel(number, frequency, "AM", "AIRPORT TOWER",
                     "APPROACH %d" % number, "RUNWAY 27")
    return bank


def odd_texts():
    bank = Bank(14, "Caf\u00e9 \u00bd \u2554\u2550\u2557", 105, 0)
    bank.channel(0, "146.52", "NBF", "\u00c7\u00fc\u00e9 \u00e2\u00e4\u00e0 \u00b0\u00b1\u00b2",
                 "\u2591\u2592\u2593 \u2502\u2524 \u00a5\u0192", "\u03b1\u00df\u0393\u03c0 "
                 "\u221e\u2229\u2261 , ' \u00a0")
    bank.channel(105, "9999.999", "XYZ", "LOCATION FIFTEE", "DESCRIPTION TWENTY..",
                 "OTHER | INFORMATION, 25 C")
    return bank


def four_decimals():
    bank = Bank(2, "FOUR DECIMALS", 10, 1)
    for number, frequency in enumerate(["151.1375", "1240.0125", "851.0125", "162.4",
                                        "27.185", ".5", "9999.9875"], start=1):
        bank.channel(number, frequency, "FM", "", "CH %d" % number, "")
    return bank


def every_path():
    # The frequencies a scanner owner types and imports, 6.25 kHz channels and the hertz among
    # them.
    bank = Bank(6, "EVERY PATH", 16, 1)
    for number, frequency in enumerate(["154.135", "462.5625", "30", "1240.0125", "1234.5678",
                                        "2048.0375", "2999.9625", "769.40625", "851.00625",
                                        "1296.1005", ".5", "146.520001", "935.003125",
                                        "9999.999999"], start=1):
        bank.channel(number, frequency, "FM", "", "CH %d" % number, "")
    return bank


def empty_bank():
    return Bank(1, "NOTHING TYPED YET", 10, 1)


def scanner():
    """Banks 0, 3 and 15 of a scanner, slot bases 0 and 1, texts as wide as their fields."""
    fire = Bank(0, "FIRE AND RESCUE, ALL COUNTY", 105, 100)
    for number in (100, 150, 205):
        frequency = ("%.4f" % (453 + number / 80)).rstrip("0").rstrip(".")
        fire.channel(number, frequency, "NFM", "COUNTY LINE %03d" % number,
                     "FIRE GROUND, TAC %03d" % number, "OTHER INFORMATION, 25 CH.")
    air = Bank(15, "AIR", 20, 901)
    air.channel(901, "118.1", "AM", "TOWER", "GROUND", "")
    air.channel(920, "121.5", "AM", "", "GUARD", "Emergency")
    return {"FIRE.#0": fire, "POLICE.#3": police(), "AIR.#15": air}


# Radios whose images CHIRP's drivers make and read without the radio, each keeping names its
# own way: (driver module, class, what it does to names and channels).
RADIOS = [
    ("ft7800", "FT7800Radio", "Yaesu FT-7800: six capitals"),
    ("ft60", "FT60Radio", "Yaesu FT-60: six characters, only those of its own set ('Ao')"),
    ("uv5r", "BaofengUV5R", "Baofeng UV-5R: seven capitals, no airband, so no AM channel"),
    ("uvb5", "BaofengUVB5", "Baofeng UV-B5: five capitals, no airband"),
    ("ict8", "ICT8ARadio", "Icom IC-T8A: four capitals"),
    ("ic2820", "IC2820Radio", "Icom IC-2820H: eight characters in either case"),
    ("thd72", "THD72Radio", "Kenwood TH-D72: eight characters"),
    ("ft90", "FT90Radio", "Yaesu FT-90: seven characters, padded with blanks"),
    ("vx8", "VX8Radio", "Yaesu VX-8R: sixteen characters"),
]


def cleared_radio(module, name, numbers):
    """An image of the radio whose memories of these numbers are cleared, as a radio's are once
    used and deleted: the rest of the image is blank flash, which the driver cannot read."""
    radio_class = getattr(importlib.import_module("chirp.drivers." + module), name)
    radio = radio_class(memmap.MemoryMapBytes(b"\xff" * radio_class._memsize))
    with contextlib.redirect_stdout(io.StringIO()):  # a driver's own tracing
        for number in numbers:
            memory = chirp_common.Memory(number)
            memory.freq = 146520000
            radio.set_memory(memory)
            radio.erase_memory(number)
    return radio


def into_radio(csv_path, radio):
    """The CSV's memories copied into the radio's image with CHIRP's import logic; those the
    radio cannot hold (a band or a mode it lacks) are left out, as CHIRP refuses them. Gives
    the numbers of the memories the radio holds."""
    source = chirp_load(csv_path)
    held = []
    for memory in used(source):
        try:
            imported = import_logic.import_mem(radio, source.get_features(), memory,
                                               {"number": memory.number})
        except import_logic.DestNotCompatible:
            continue
        with contextlib.redirect_stdout(io.StringIO()):  # a driver's own tracing
            radio.set_memory(imported)
        held.append(memory.number)
    return held


def saved_as_pasted(radio, numbers, path, at=None):
    """The radio's memories of these numbers selected in its tab and copied (Edit, Copy), pasted
    (Edit, Paste) into a new tab (File, New) with the row of memory `at` selected, and that tab
    saved (File, Save As) as CSV, as CHIRP 20221106's memory editor does it: the copies travel
    pickled, the paste numbers them one after another from its row, an empty one too, and the
    new tab holds a memory 0 of its own."""
    copied = []
    for number in numbers:
        memory = radio.get_memory(number)
        memory.extra = []
        copied.append(memory)
    tab = CSVRadio(None)
    for row, memory in enumerate(pickle.loads(pickle.dumps(copied)),
                                 start=numbers[0] if at is None else at):
        memory.empty = False
        memory.number = row
        tab.set_memory(memory)
    tab.save(path)


def ranges(numbers):
    """Channel numbers as the merge names them: "1-5, 9"."""
    runs = []
    for number in sorted(numbers):
        if runs and runs[-1][1] == number - 1:
            runs[-1][1] = number
        else:
            runs.append([number, number])
    return ", ".join("%d" % a if a == b else "%d-%d" % (a, b) for a, b in runs)


def airport():
    """Airband in AM, fire and the rest in FM and NFM, names longer than most radios keep."""
    bank = Bank(1, "AIRPORT AND COUNTY", 12, 1)
    bank.channel(1, "118.3", "AM", "Field", "Tower", "Runway 27")
    bank.channel(2, "121.9", "AM", "Field", "Ground control", "")
    bank.channel(3, "127.25", "AM", "", "Information", "ATIS")
    bank.channel(4, "119.1", "AM", "County", "Approach", "")
    bank.channel(5, "124.35", "AM", "County", "Approach control", "")
    bank.channel(6, "154.43", "FM", "County", "Fire dispatch", "")
    bank.channel(7, "153.83", "NFM", "County", "Fire tac 1", "")
    bank.channel(8, "154.28", "NBF", "County", "Fire tac 2", "Mutual aid")
    bank.channel(9, "462.5625", "NFM", "", "FRS 1", "")
    bank.channel(10, "162.55", "FM", "", "NOAA weather", "")
    return bank


def kelvaro(*arguments, expect=0):
    done = subprocess.run([KELVARO] + list(arguments), capture_output=True, stdin=subprocess.DEVNULL)
    if done.returncode != expect:
        raise AssertionError("kelvaro %s: status %d, %s" % (" ".join(arguments), done.returncode,
                                                            done.stderr.decode(errors="replace")))
    return done


def chirp_load(path):
    radio = CSVRadio(None)
    radio._blank()
    with open(path, newline="", encoding="utf-8") as csv_file:
        radio._load(csv_file)
    return radio


def used(radio):
    return [memory for memory in radio.get_memories() if not memory.empty]


class ChirpExchange(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(dir=SCRATCH.name)

    def path(self, name):
        return os.path.join(self.directory, name)

    def write_bank(self, bank, name):
        with open(self.path(name), "wb") as bank_file:
            bank_file.write(bank.file_bytes())
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as any_file:
            return any_file.read()

    def test_chirp_loads_every_channel_of_an_export(self):
        modes = {"FM": "FM", "NFM": "NFM", "AM": "AM", "USB": "USB", "NBF": "NFM", "XYZ": "Auto"}
        for make in (police, every_slot_from_100, odd_texts, four_decimals, every_path):
            bank = make()
            with self.subTest(bank=bank.description):
                kelvaro("export", self.write_bank(bank, "BANK.#%d" % bank.number),
                        self.path("bank.csv"))
                radio = chirp_load(self.path("bank.csv"))
                self.assertEqual(radio.errors, [])
                memories = used(radio)
                self.assertEqual(sorted(memory.number for memory in memories),
                                 sorted(bank.channels))
                for memory in memories:
                    frequency, mode, location, description, other = bank.channels[memory.number]
                    self.assertEqual(memory.freq, hertz(frequency), memory)
                    self.assertEqual(memory.mode, modes[mode], memory)
                    self.assertEqual(memory.name, description.rstrip(" "), memory)
                    comment = (location.rstrip(" ") + " | " + other.rstrip(" ")).rstrip(" ")
                    self.assertEqual(memory.comment, comment if location + other else "", memory)
                    self.assertEqual(memory.duplex, "")
                    self.assertEqual(memory.tmode, "")

    def test_a_file_chirp_saved_is_imported(self):
        radio = CSVRadio(None)
        radio._blank()
        for number, frequency, mode, name, comment in [
                (5, 154130000, "FM", "Dispatch", "Downtown | Channel A"),
                (6, 151137500, "NFM", "Sheriff, north", "A comment of CHIRP's own, long"),
                (8, 1240012500, "RTTY", "Caf\u00e9 \u2603", ""),
                (9, 27185000, "Auto", "", "| Beacon")]:
            memory = chirp_common.Memory()
            memory.number = number
            memory.freq = frequency
            memory.mode = mode
            memory.name = name
            memory.comment = comment
            memory.duplex = "+"
            memory.tmode = "Tone"
            memory.rtone = 100.0
            radio.set_memory(memory)
        radio.save(self.path("chirp.csv"))

        done = kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#4"))
        # The snowman is outside code page 437: replaced, and said so.
        self.assertIn(b"line 4, column 2 (Name): 'Caf\xc3\xa9 \xe2\x98\x83' is read as 'Caf\xc3\xa9 ?'",
                      done.stderr)
        expected = Bank(4, "chirp", 5, 5)
        expected.channel(5, "154.13", "FM", "Downtown", "Dispatch", "Channel A")
        expected.channel(6, "151.1375", "NFM", "", "Sheriff, north",
                         "A comment of CHIRP's own, long")
        expected.channel(8, "1240.0125", "RTY", "", "Caf\u00e9 ?", "")
        expected.channel(9, "27.185", "", "", "", "Beacon")
        self.assertEqual(self.read("CHIRP.#4"), expected.file_bytes())

        kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#4"), "--force",
                "--description", "From CHIRP", "--first-channel", "1", "--channels", "20")
        expected.description, expected.first, expected.count = "From CHIRP", 1, 20
        self.assertEqual(self.read("CHIRP.#4"), expected.file_bytes())

    def test_chirp_keeps_every_hertz_it_saved(self):
        radio = CSVRadio(None)
        radio._blank()
        for number, frequency in [(1, 851006250), (2, 769406250), (3, 2048037500),
                                  (4, 146520001), (5, 500000)]:
            memory = chirp_common.Memory()
            memory.number = number
            memory.freq = frequency
            memory.mode = "FM"
            memory.name = "CH %d" % number
            radio.set_memory(memory)
        radio.save(self.path("chirp.csv"))

        kelvaro("import", self.path("chirp.csv"), self.path("HERTZ.#1"))
        expected = Bank(1, "chirp", 5, 1)
        for number, frequency in [(1, "851.00625"), (2, "769.40625"), (3, "2048.0375"),
                                  (4, "146.520001"), (5, ".5")]:
            expected.channel(number, frequency, "FM", "", "CH %d" % number, "")
        self.assertEqual(self.read("HERTZ.#1"), expected.file_bytes())

        kelvaro("export", self.path("HERTZ.#1"), self.path("again.csv"))
        again = chirp_load(self.path("again.csv"))
        self.assertEqual([(memory.number, memory.freq) for memory in used(again)],
                         [(1, 851006250), (2, 769406250), (3, 2048037500), (4, 146520001),
                          (5, 500000)])

    def test_banks_come_back_as_the_same_file(self):
        # (bank, whether it goes through CHIRP too: CHIRP loads no file without channels, and
        # keeps only the modes it knows and comments it cannot split back)
        for make, through_chirp in ((police, True), (every_slot_from_100, True),
                                    (odd_texts, False), (four_decimals, True),
                                    (every_path, True), (empty_bank, False)):
            bank = make()
            with self.subTest(bank=bank.description):
                original = self.write_bank(bank, "ORIGINAL.#%d" % bank.number)
                kelvaro("export", original, self.path("out.csv"))
                kelvaro("import", self.path("out.csv"), self.path("BACK.#%d" % bank.number),
                        "--force", *bank.options())
                self.assertEqual(self.read("BACK.#%d" % bank.number), bank.file_bytes())
                if not through_chirp:
                    continue
                radio = chirp_load(self.path("out.csv"))
                radio.save(self.path("chirp.csv"))
                kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#%d" % bank.number),
                        "--force", *bank.options())
                self.assertEqual(self.read("CHIRP.#%d" % bank.number), bank.file_bytes())


class WholeScanner(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(dir=SCRATCH.name)

    def path(self, name):
        return os.path.join(self.directory, name)

    def read(self, name):
        with open(self.path(name), "rb") as any_file:
            return any_file.read()

    def write_banks(self, banks):
        for name, bank in banks.items():
            with open(self.path(name), "wb") as bank_file:
                bank_file.write(bank.file_bytes())
        return [self.path(name) for name in banks]

    def test_a_whole_scanner_goes_to_chirp_and_comes_back(self):
        banks = scanner()
        kelvaro("export", *self.write_banks(banks), "--output=" + self.path("scanner.csv"))
        radio = chirp_load(self.path("scanner.csv"))
        self.assertEqual(radio.errors, [])
        channels = {number: channel for bank in banks.values()
                    for number, channel in bank.channels.items()}
        memories = used(radio)
        self.assertEqual(sorted(memory.number for memory in memories), sorted(channels))
        for memory in memories:
            frequency, _, _, description, _ = channels[memory.number]
            self.assertEqual(memory.freq, hertz(frequency), memory)
            self.assertEqual(memory.name, description.rstrip(" "), memory)

        os.mkdir(self.path("back"))
        done = kelvaro("import", self.path("scanner.csv"), "--into=" + self.path("back"))
        self.assertEqual(done.stderr, b"")
        self.assertEqual(sorted(os.listdir(self.path("back"))), sorted(banks))
        for name, bank in banks.items():
            self.assertEqual(self.read(os.path.join("back", name)), bank.file_bytes(), name)


def said(done):
    return done.stderr.decode().splitlines()


class RadioMerge(unittest.TestCase):
    """A bank taken to a radio with CHIRP and back the way CHIRP 20221106 saves a radio's
    memories as CSV: selected in the radio's tab, copied, pasted into a new tab, saved."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(dir=SCRATCH.name)
        self.bank_path = self.path("AIR.#1")
        self.radio_csv = self.path("radio.csv")

    def path(self, name):
        return os.path.join(self.directory, name)

    def write_bank(self, bank):
        with open(self.bank_path, "wb") as bank_file:
            bank_file.write(bank.file_bytes())

    def read_bank(self):
        with open(self.bank_path, "rb") as bank_file:
            return bank_file.read()

    def to_radio(self, bank, module, name):
        self.write_bank(bank)
        kelvaro("export", self.bank_path, self.path("bank.csv"))
        radio = cleared_radio(module, name, range(0, bank.first + bank.count))
        return radio, into_radio(self.path("bank.csv"), radio)

    def merge(self, expect=0):
        return kelvaro("import", self.radio_csv, self.bank_path, "--merge", expect=expect)

    def test_a_bank_through_each_radio_merges_back_unchanged(self):
        modes = {"AM": "AM", "FM": "FM", "NFM": "NFM", "NBF": "NFM"}
        for module, name, what in RADIOS:
            with self.subTest(radio=what):
                bank = airport()
                radio, held = self.to_radio(bank, module, name)
                self.assertTrue(held, "the radio holds none of the bank's channels")
                # Nothing changed: the radio holds each channel's frequency and mode.
                for number in held:
                    memory = radio.get_memory(number)
                    frequency, mode, _, _, _ = bank.channels[number]
                    self.assertEqual((memory.freq, memory.mode), (hertz(frequency), modes[mode]))
                # The radio's rows of the bank, from the first it holds to the last.
                numbers = list(range(min(held), max(held) + 1))
                saved_as_pasted(radio, numbers, self.radio_csv)

                done = self.merge()
                lost = sorted(set(bank.channels) - set(held))
                # The empty memories pasted among them are rows at 0 MHz, passed over; the new
                # tab's memory 0 is line 2, the pasted rows follow it.
                expected = [
                    "kelvaro: %s: line %d, column 3 (Frequency): 0 MHz, an empty memory: the row "
                    "is skipped" % (self.radio_csv, line)
                    for line, number in enumerate(numbers, start=3) if number not in held]
                if lost:
                    expected.append("kelvaro: %s: %s %s %s not in %s: kept" % (
                        self.bank_path, "channel" if len(lost) == 1 else "channels", ranges(lost),
                        "is" if len(lost) == 1 else "are", self.radio_csv))
                expected += [
                    "kelvaro: %s: location 0 is not a channel of %s (1 to 12): not merged"
                    % (self.radio_csv, self.bank_path),
                    "kelvaro: %s: 0 channels changed, %d kept, %d not in %s"
                    % (self.bank_path, len(held), len(lost), self.radio_csv)]
                self.assertEqual(said(done), expected)
                self.assertEqual(self.read_bank(), bank.file_bytes())

    def test_what_the_user_changed_on_the_radio_is_taken(self):
        bank = airport()
        radio, held = self.to_radio(bank, "ft7800", "FT7800Radio")
        self.assertEqual([radio.get_memory(number).name for number in (2, 5, 7)],
                         ["GROUND", "APPROA", "FIRE T"])
        retuned = radio.get_memory(7)  # the same name, another frequency
        retuned.freq = 153950000
        radio.set_memory(retuned)
        reprogrammed = radio.get_memory(3)  # another memory in its place
        reprogrammed.freq = 128600000
        reprogrammed.name = "CLNC"
        radio.set_memory(reprogrammed)
        saved_as_pasted(radio, held, self.radio_csv)

        done = self.merge()
        self.assertEqual(said(done), [
            "kelvaro: %s: channel 3 reprogrammed on the radio: frequency 127.2500 -> 128.6000, "
            "description 'Information' -> 'CLNC'" % self.bank_path,
            "kelvaro: %s: channel 7: frequency 153.8300 -> 153.9500" % self.bank_path,
            "kelvaro: %s: location 0 is not a channel of %s (1 to 12): not merged"
            % (self.radio_csv, self.bank_path),
            "kelvaro: %s: 2 channels changed, 8 kept, 0 not in %s"
            % (self.bank_path, self.radio_csv)])
        bank.channel(3, "128.6", "AM", "", "CLNC", "ATIS")
        bank.channel(7, "153.95", "NFM", "County", "Fire tac 1", "")
        self.assertEqual(self.read_bank(), bank.file_bytes())

    def test_a_renumbered_paste_is_refused_whole(self):
        bank = airport()
        bank.channel(12, "121.5", "AM", "Anywhere", "Guard", "Emergency")  # 11 stays empty
        radio, held = self.to_radio(bank, "ft7800", "FT7800Radio")
        before = self.read_bank()
        last = ("kelvaro: %s: nothing merged: rows hold other channels of %s than their "
                "Locations, as after a paste in CHIRP, which numbers the pasted memories one "
                "after another from the row it starts at" % (self.radio_csv, self.bank_path))

        # The used rows alone selected: channel 12 is pasted as memory 11.
        saved_as_pasted(radio, held, self.radio_csv)
        done = self.merge(expect=1)
        self.assertEqual(said(done), [
            "kelvaro: %s: line 13: location 11 holds 121.5000 'GUARD', channel 11 of %s is "
            "empty; 121.5000 'GUARD' is channel 12" % (self.radio_csv, self.bank_path),
            last.replace("rows hold other channels", "a row holds another channel")
                .replace("their Locations", "its Location")])
        self.assertEqual(self.read_bank(), before)

        # Pasted at the row of the new tab's memory 0: every channel one down.
        saved_as_pasted(radio, list(range(1, 11)), self.radio_csv, at=0)
        done = self.merge(expect=1)
        lines = said(done)
        self.assertEqual(lines[0],
                         "kelvaro: %s: line 3: location 1 holds 121.9000 'GROUND', channel 1 of "
                         "%s is 118.3000 'Tower'; 121.9000 'GROUND' is channel 2"
                         % (self.radio_csv, self.bank_path))
        self.assertEqual(len(lines), 10)
        self.assertEqual(lines[-1], last)
        self.assertEqual(self.read_bank(), before)

    def test_an_empty_memory_pasted_among_the_channels_changes_nothing(self):
        bank = airport()
        bank.channel(12, "121.5", "AM", "Anywhere", "Guard", "Emergency")  # 11 stays empty
        radio, held = self.to_radio(bank, "ft60", "FT60Radio")
        saved_as_pasted(radio, list(range(1, 13)), self.radio_csv)
        done = self.merge()
        self.assertEqual(said(done)[-1], "kelvaro: %s: 0 channels changed, 11 kept, 0 not in %s"
                         % (self.bank_path, self.radio_csv))
        self.assertEqual(self.read_bank(), bank.file_bytes())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    KELVARO = sys.argv.pop(1)
    unittest.main(verbosity=2)
