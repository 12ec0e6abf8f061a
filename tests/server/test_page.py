"""The design page in Debian's chromium, headless, driven through chromedriver
and selenium: a link's design, a band-pass, a refusal beside the form with the
Design button free, Back to the previous design, the form chooser's words per
type, the plot's hover, the step view, the netlist downloaded and run in ngspice, the
schematic and plot downloaded as SVG, and screenshots at desktop and phone
widths (kept in ZL_ARTEFACTS)."""
import glob
import math
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.parse

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import ARTEFACTS, ZLADDER, command_json

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

LOWPASS = {"type": "lowpass", "ripple": "0.5", "edge": "1MHz", "stopband": "2MHz", "loss": "60",
           "impedance": "50"}
LOWPASS_ARGS = ["design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz", "--loss", "60",
                "--impedance", "50"]
BANDPASS_EDGES = {"edge": "0.9MHz,1.1MHz", "stopband": "0.8MHz,1.25MHz"}
BANDPASS_ARGS = ["design", "--type", "bandpass", "--ripple", "0.5", "--edge", "0.9MHz,1.1MHz",
                 "--stopband", "0.8MHz,1.25MHz", "--loss", "60", "--impedance", "50"]


def start_browser(width, height, downloads, phone=False):
    assert os.access(CHROMIUM, os.X_OK), "Debian's chromium is needed (scripts/setup.sh installs it)"
    assert os.access(CHROMEDRIVER, os.X_OK), "Debian's chromium-driver is needed"
    o = Options()
    o.binary_location = CHROMIUM
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--hide-scrollbars", f"--window-size={width},{height}", "--force-device-scale-factor=1"):
        o.add_argument(a)
    if phone:
        # A window is at least 500 pixels wide; the page gets a phone's
        # viewport (and touch, and its user agent) by emulation.
        o.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 1.0, "touch": True}})
    o.add_experimental_option("prefs", {"download.default_directory": downloads,
                                        "download.prompt_for_download": False})
    # The browser's profile and its own temporaries in a folder of the
    # test's, removed by stop_browser (chromium leaves them in /tmp else).
    scratch = tempfile.mkdtemp(prefix="zladder-chromium-")
    o.add_argument(f"--user-data-dir={os.path.join(scratch, 'profile')}")
    service = Service(CHROMEDRIVER, env={**os.environ, "TMPDIR": scratch})
    d = webdriver.Chrome(service=service, options=o)
    d.zl_scratch = scratch
    d.set_page_load_timeout(30)
    return d


def stop_browser(d):
    try:
        d.quit()
    finally:
        shutil.rmtree(d.zl_scratch, ignore_errors=True)


@pytest.fixture(scope="module")
def downloads():
    d = tempfile.mkdtemp(prefix="zladder-downloads-")
    yield d
    shutil.rmtree(d, ignore_errors=True)


@pytest.fixture(scope="module")
def browser(downloads):
    d = start_browser(1280, 1000, downloads)
    yield d
    stop_browser(d)


def artefact(name):
    os.makedirs(ARTEFACTS, exist_ok=True)
    return os.path.join(ARTEFACTS, name)


def full_screenshot(driver, name):
    """The whole page, however long, as one picture."""
    width, height = driver.get_window_size()["width"], driver.get_window_size()["height"]
    full = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(width, max(height, full + 100))
    driver.save_screenshot(artefact(name))
    driver.set_window_size(width, height)


def link(served, options):
    return served.url + "?" + urllib.parse.urlencode(options)


def rows(driver):
    """The element table's rows: (name, arm, exact value, shown text), read in
    one step (the table is replaced whole by each design)."""
    found = driver.execute_script("""
        return Array.from(document.querySelectorAll('#elements tbody tr')).map(function (tr) {
          return [tr.getAttribute('data-name'), tr.getAttribute('data-arm'),
                  tr.getAttribute('data-value'), tr.cells[3].textContent];
        });""")
    return [(n, a, float(v), t) for n, a, v, t in found]


def wait_rows(driver, count=None, names=None, timeout=20):
    def ready(d):
        r = rows(d)
        if count is not None and len(r) != count:
            return False
        if names is not None and [x[0] for x in r] != names:
            return False
        return r
    return WebDriverWait(driver, timeout).until(ready)


def si_text(value, unit):
    """The value as the page shows it: 6 significant digits and an SI prefix."""
    for scale, prefix in ((1e9, "G"), (1e6, "M"), (1e3, "k"), (1, ""), (1e-3, "m"), (1e-6, "\u00b5"),
                          (1e-9, "n"), (1e-12, "p"), (1e-15, "f")):
        if abs(value) >= scale * 0.9999995 or prefix == "f":
            return f"{float(f'{value / scale:.6g}'):.15g} {prefix}{unit}"


def check_elements(shown, expected):
    assert [r[0] for r in shown] == [e["name"] for e in expected]
    for r, e in zip(shown, expected):
        assert r[2] == e["value"], (r, e)  # the command's double, to the last bit
        assert r[3] == si_text(e["value"], "F" if e["kind"] == "C" else "H"), (r, e)


def test_a_link_reproduces_the_design_and_reload_keeps_it(served, browser):
    expected = command_json(*LOWPASS_ARGS)["elements"]
    assert len(expected) == 7
    browser.get(link(served, LOWPASS))
    check_elements(wait_rows(browser, count=7), expected)
    browser.refresh()
    check_elements(wait_rows(browser, count=7), expected)
    for k, v in LOWPASS.items():
        assert browser.find_element(By.NAME, k).get_attribute("value") == v
    WebDriverWait(browser, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#response-plot canvas"))
    full_screenshot(browser, "desktop-lowpass.png")


def test_a_band_pass_shows_its_four_element_arms(served, browser):
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    Select(browser.find_element(By.NAME, "type")).select_by_value("bandpass")
    for k, v in BANDPASS_EDGES.items():
        field = browser.find_element(By.NAME, k)
        field.clear()
        field.send_keys(v)
    browser.find_element(By.ID, "design").click()
    expected = command_json(*BANDPASS_ARGS)["elements"]
    shown = wait_rows(browser, names=[e["name"] for e in expected])
    check_elements(shown, expected)
    arms = {}
    for r in shown:
        arms.setdefault(r[1], []).append(r[0])
    four = [a for a, names in arms.items() if len(names) == 4]
    assert len(four) == 2, arms  # the two series tanks of the order-5 prototype
    for a in four:
        assert sorted(n[0] for n in arms[a]) == ["C", "C", "L", "L"]
    query = urllib.parse.parse_qs(urllib.parse.urlparse(browser.current_url).query)
    assert query["type"] == ["bandpass"] and query["edge"] == ["0.9MHz,1.1MHz"]
    full_screenshot(browser, "desktop-bandpass.png")


def test_a_refusal_shows_beside_the_form_and_the_table_stays(served, browser):
    browser.get(link(served, LOWPASS))
    before = wait_rows(browser, count=7)
    r = subprocess.run([ZLADDER, "design", "--ripple", "abc", "--edge", "1MHz", "--stopband", "2MHz",
                        "--loss", "60", "--impedance", "50"], capture_output=True, text=True, timeout=30)
    assert r.returncode == 1
    # The command's line, its option named as the form's field.
    line = r.stderr.strip()[len("zladder: "):].replace("--ripple", "ripple")
    ripple = browser.find_element(By.NAME, "ripple")
    ripple.clear()
    ripple.send_keys("abc", Keys.ENTER)
    error = browser.find_element(By.ID, "error")
    WebDriverWait(browser, 10).until(lambda d: error.is_displayed() and error.text)
    assert error.text == line
    assert rows(browser) == before
    # The error sits beside the form (inside its column) and in sight of the
    # field just typed in, without scrolling.
    form = browser.find_element(By.ID, "requirements")
    assert form.location["x"] <= error.location["x"] < form.location["x"] + form.size["width"]
    top, bottom, height = browser.execute_script(
        "var r = document.getElementById('error').getBoundingClientRect();"
        "return [r.top, r.bottom, window.innerHeight];")
    assert 0 <= top and bottom <= height, (top, bottom, height)
    browser.save_screenshot(artefact("desktop-refusal.png"))
    # The Design button stays free beside it: the point at its middle is the
    # button itself, and a click reaches it (a box over it took the click).
    button = browser.find_element(By.ID, "design")
    assert browser.execute_script(
        "var b = arguments[0].getBoundingClientRect();"
        "return document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2) === arguments[0];",
        button)
    button.click()
    WebDriverWait(browser, 10).until(lambda d: error.is_displayed() and error.text == line)
    # The next good design clears it.
    ripple.clear()
    ripple.send_keys("0.5", Keys.ENTER)
    WebDriverWait(browser, 10).until(lambda d: not error.is_displayed())


def test_back_restores_the_previous_design(served, browser):
    browser.get(link(served, LOWPASS))
    first = wait_rows(browser, count=7)
    entries = browser.execute_script("return history.length")
    loss = browser.find_element(By.NAME, "loss")
    loss.clear()
    loss.send_keys("80", Keys.ENTER)
    second = WebDriverWait(browser, 20).until(lambda d: (lambda r: r if r and r != first else False)(rows(d)))
    assert len(second) > 7
    assert browser.execute_script("return history.length") == entries + 1
    assert "loss=80" in browser.current_url
    browser.back()
    check_elements(wait_rows(browser, count=7), command_json(*LOWPASS_ARGS)["elements"])
    assert browser.find_element(By.NAME, "loss").get_attribute("value") == "60"
    assert "loss=60" in browser.current_url
    browser.forward()
    assert WebDriverWait(browser, 20).until(lambda d: rows(d) == second)
    assert browser.find_element(By.NAME, "loss").get_attribute("value") == "80"


def test_the_schematic_and_the_plot_download_as_svg(served, browser, downloads):
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    for old in glob.glob(os.path.join(downloads, "*")):
        os.remove(old)
    made = {}
    for id_, name, out in (("download-schematic_svg", "zladder-lowpass.schematic.svg", "--schematic"),
                           ("download-plot_svg", "zladder-lowpass.plot.svg", "--plot")):
        browser.find_element(By.ID, id_).click()
        path = os.path.join(downloads, name)
        WebDriverWait(browser, 20).until(lambda d: os.path.exists(path) and not glob.glob(path + ".crdownload"))
        text = open(path, encoding="utf-8").read()
        assert text.lstrip().startswith("<?xml") or text.lstrip().startswith("<svg"), text[:80]
        assert "</svg>" in text
        made[out] = text
    # Each is the command's own picture, byte for byte (their titles name
    # no command line); the page asks for the step table, so its plot has
    # the step's panel, as the command's with --time-figures.
    for out in ("--schematic", "--plot"):
        timed = ["--time-figures"] if out == "--plot" else []
        r = subprocess.run([ZLADDER] + LOWPASS_ARGS + timed + [out, "-"], capture_output=True,
                           text=True, timeout=60)
        assert r.returncode == 0, r.stderr
        assert made[out] == r.stdout, out


def test_the_step_view_is_the_commands_step_table(served, browser):
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    fig = browser.find_element(By.ID, "step-figure")
    WebDriverWait(browser, 10).until(lambda d: fig.is_displayed())
    plot = browser.find_element(By.ID, "step-plot")
    WebDriverWait(browser, 10).until(lambda d: plot.find_elements(By.TAG_NAME, "canvas"))
    r = subprocess.run([ZLADDER] + LOWPASS_ARGS + ["--step", "-"], capture_output=True, text=True,
                       timeout=60)
    assert r.returncode == 0, r.stderr
    rows = [tuple(float(x) for x in line.split(",")) for line in r.stdout.splitlines()[1:]]
    legend = browser.find_element(By.ID, "step-legend")
    for fraction in (0.2, 0.5):
        x = int(plot.size["width"] * (fraction - 0.5))
        ActionChains(browser).move_to_element_with_offset(plot, x, 0).perform()
        WebDriverWait(browser, 5).until(lambda d: "Step" in legend.text)
        m = re.match(r"(.+?s): Step: ([-0-9.]+)", legend.text)
        assert m, legend.text
        t = parse_si(m.group(1), "s")
        k = min(range(len(rows)), key=lambda i: abs(rows[i][0] - t))
        assert abs(rows[k][0] - t) <= 1e-4 * rows[-1][0], (legend.text, rows[k])
        assert abs(float(m.group(2)) - rows[k][1]) <= 5e-6, (legend.text, rows[k])
    assert "Step response" in browser.find_element(By.ID, "step-caption").text
    # A band-pass shows its carrier's envelope.
    browser.get(link(served, dict(LOWPASS, type="bandpass", **BANDPASS_EDGES)))
    WebDriverWait(browser, 20).until(
        lambda d: "Envelope" in d.find_element(By.ID, "step-caption").text)


def test_the_form_chooser_names_each_types_first_arm(served, browser):
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    want = {"lowpass": ("shunt C", "series L"), "highpass": ("shunt L", "series C"),
            "bandpass": ("shunt parallel LC", "series LC"),
            "bandstop": ("shunt series LC", "series parallel LC")}
    for type_, (pi, tee) in want.items():
        Select(browser.find_element(By.NAME, "type")).select_by_value(type_)
        texts = {o.get_attribute("value"): o.text
                 for o in browser.find_elements(By.CSS_SELECTOR, "select[name=form] option")}
        assert texts["pi"] == f"pi: {pi} first", texts
        assert texts["tee"] == f"tee: {tee} first", texts


BEST = {"type": "bandpass", "ripple": "0.1", "edge": "950,1050", "stopband": "900,1100",
        "loss": "40", "impedance": "50", "form": "best", "c_range": "1pF,30uF"}


def test_the_best_form_of_a_band_pass_is_the_commands(served, browser):
    # form best ranks every form, the equivalent band-pass ladders among them:
    # with capacitors of 30 uF at most, one of those is the only buildable.
    browser.get(link(served, BEST))
    expected = command_json("design", "--type", "bandpass", "--ripple", "0.1", "--edge",
                            "950,1050", "--stopband", "900,1100", "--loss", "40", "--impedance",
                            "50", "--form", "best", "--c-range", "1pF,30uF")
    shown = wait_rows(browser, names=[e["name"] for e in expected["elements"]])
    check_elements(shown, expected["elements"])
    summary = browser.find_element(By.ID, "summary").text
    assert f"{expected['form']} form" in summary, summary
    assert expected["form"] not in ("pi", "tee"), expected["form"]


COUPLED = {"type": "bandpass", "response": "chebyshev", "ripple": "0.1", "edge": "95MHz,105MHz",
           "stopband": "85MHz,115MHz", "loss": "30", "impedance": "50", "form": "coupled-c",
           "resonator_inductance": "20nH"}


def test_the_coupled_forms_are_offered_for_a_band_pass_and_shown_as_tuned(served, browser):
    browser.get(link(served, COUPLED))
    expected = command_json("design", "--type", "bandpass", "--response", "chebyshev",
                            "--ripple", "0.1", "--edge", "95MHz,105MHz", "--stopband",
                            "85MHz,115MHz", "--loss", "30", "--impedance", "50", "--form",
                            "coupled-c", "--resonator-inductance", "20nH")
    shown = wait_rows(browser, names=[e["name"] for e in expected["elements"]])
    check_elements(shown, expected["elements"])
    summary = browser.find_element(By.ID, "summary").text
    assert "coupled-c form" in summary, summary
    assert "approximate, tuned: deviation from the function" in summary, summary
    assert f"{expected['deviation_db']:.3f} dB" in summary, summary
    full_screenshot(browser, "desktop-coupled.png")
    # Offered for a band-pass only: another type hides them and leaves its
    # chosen form for the default.
    def offered():
        return [o.get_attribute("value")
                for o in browser.find_elements(By.CSS_SELECTOR, "select[name=form] option")
                if o.is_enabled()]
    assert {"coupled-c", "coupled-l"} <= set(offered())
    Select(browser.find_element(By.NAME, "type")).select_by_value("lowpass")
    assert "coupled-c" not in offered() and "coupled-l" not in offered()
    assert Select(browser.find_element(By.NAME, "form")).first_selected_option.get_attribute(
        "value") == ""


def parse_si(text, unit="Hz"):
    m = re.match(r"([-0-9.e+]+) ([GMk\u00b5mnpf]?)" + unit, text)
    scale = {"G": 1e9, "M": 1e6, "k": 1e3, "": 1, "m": 1e-3, "\u00b5": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}
    return float(m.group(1)) * scale[m.group(2)]


def test_hovering_the_plot_reads_the_response(served, browser):
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    status, answer = served.post("/api/design", dict(LOWPASS, outputs=["response"]))
    assert status == 200
    resp = answer["outputs"]["response"]
    plot = browser.find_element(By.ID, "response-plot")
    WebDriverWait(browser, 10).until(lambda d: plot.find_elements(By.TAG_NAME, "canvas"))
    legend = browser.find_element(By.ID, "plot-legend")
    for fraction in (0.3, 0.6):
        x = int(plot.size["width"] * (fraction - 0.5))
        ActionChains(browser).move_to_element_with_offset(plot, x, 0).perform()
        WebDriverWait(browser, 5).until(lambda d: "Insertion loss" in legend.text)
        text = legend.text
        m = re.match(r"(.+?Hz): Insertion loss: ([-0-9.]+) dB", text)
        assert m, text
        f = parse_si(m.group(1))
        k = min(range(len(resp["frequency_hz"])), key=lambda i: abs(math.log(resp["frequency_hz"][i] / f)))
        assert abs(resp["frequency_hz"][k] / f - 1) < 1e-4, (text, resp["frequency_hz"][k])
        assert abs(float(m.group(2)) - resp["insertion_loss_db"][k]) <= 5e-5, (text, resp["insertion_loss_db"][k])
        assert "Return loss" in text


def test_the_downloaded_netlist_runs_in_ngspice(served, browser, downloads):
    assert shutil.which("ngspice"), "ngspice is needed"
    browser.get(link(served, LOWPASS))
    wait_rows(browser, count=7)
    for old in glob.glob(os.path.join(downloads, "*")):
        os.remove(old)
    browser.find_element(By.ID, "download-netlist").click()
    deck = os.path.join(downloads, "zladder-lowpass.cir")
    WebDriverWait(browser, 20).until(lambda d: os.path.exists(deck) and not glob.glob(deck + ".crdownload"))
    # ngspice reads ~/.spiceinit and crashes where HOME is not set.
    env = dict(os.environ, HOME=os.environ.get("HOME") or downloads)
    r = subprocess.run(["ngspice", "-b", deck], capture_output=True, text=True, timeout=120, cwd=downloads,
                       env=env)
    assert r.returncode == 0, r.stdout[-2000:] + r.stderr[-2000:]
    # The deck writes its loss table beside itself (frequency, il_db).
    loss = []
    for line in open(os.path.join(downloads, "zladder.loss.txt")):
        fields = line.split()
        if len(fields) == 2 and fields[0][:1].isdigit():
            loss.append((float(fields[0]), float(fields[1])))
    passband = [db for f, db in loss if f <= 1e6]
    stopband = [db for f, db in loss if f >= 2e6]
    assert passband and stopband
    assert max(passband) <= 0.5 + 1e-6 and min(passband) >= -1e-6
    assert min(stopband) >= 60


def test_the_page_fits_a_phone(served, downloads):
    phone = start_browser(390, 844, downloads, phone=True)
    try:
        phone.get(link(served, LOWPASS))
        wait_rows(phone, count=7)
        WebDriverWait(phone, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#response-plot canvas"))
        width = phone.execute_script("return window.innerWidth")
        assert width == 390
        assert phone.execute_script("return document.documentElement.scrollWidth") <= width
        for id_ in ("requirements", "response-plot", "design", "summary"):
            e = phone.find_element(By.ID, id_)
            assert e.location["x"] >= 0 and e.location["x"] + e.size["width"] <= width, id_
        phone.save_screenshot(artefact("phone-top.png"))
        for id_ in ("results", "response-plot"):
            phone.execute_script(f"document.getElementById('{id_}').scrollIntoView()")
            phone.save_screenshot(artefact(f"phone-{id_}.png"))
        # A refusal at phone width: in sight below the Design button, which
        # stays free to press.
        phone.execute_script("window.scrollTo(0, 0)")
        ripple = phone.find_element(By.NAME, "ripple")
        ripple.clear()
        ripple.send_keys("abc", Keys.ENTER)
        error = phone.find_element(By.ID, "error")
        WebDriverWait(phone, 10).until(lambda d: error.is_displayed() and error.text)
        top, bottom, height = phone.execute_script(
            "var r = document.getElementById('error').getBoundingClientRect();"
            "return [r.top, r.bottom, window.innerHeight];")
        assert 0 <= top and bottom <= height, (top, bottom, height)
        button = phone.find_element(By.ID, "design")
        assert phone.execute_script(
            "var b = arguments[0].getBoundingClientRect();"
            "return document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2)"
            " === arguments[0];", button)
        phone.save_screenshot(artefact("phone-refusal.png"))
    finally:
        stop_browser(phone)


GHZ_BANDPASS = {"type": "bandpass", "ripple": "0.1", "edge": "2.4GHz,2.5GHz",
                "stopband": "2.3GHz,2.6GHz", "loss": "30"}


def test_the_pass_band_view_has_points_of_its_own_and_the_sweep_fields(served, browser):
    # A 2.45 GHz band-pass: its pass band is a sliver of the whole response;
    # the pass-band view and the group delay draw a sweep of its own window.
    browser.get(link(served, GHZ_BANDPASS))
    wait_rows(browser)
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.TAG_NAME, "body")
                                     .get_attribute("data-pass-points") == "1001")
    body = browser.find_element(By.TAG_NAME, "body")
    assert int(body.get_attribute("data-pass-in-band")) >= 200
    browser.find_element(By.ID, "zoom-pass").click()
    full_screenshot(browser, "desktop-ghz-passband.png")
    # Start, stop and points: a uniform sweep of the whole view, kept in the link.
    browser.find_element(By.ID, "zoom-all").click()
    for name, part, value in (("sweep", "0", "2.2GHz"), ("sweep", "1", "2.7GHz")):
        field = browser.find_element(By.CSS_SELECTOR, f"input[name='{name}'][data-part='{part}']")
        field.clear()
        field.send_keys(value)
    Select(browser.find_element(By.NAME, "sweep_scale")).select_by_value("lin")
    points = browser.find_element(By.NAME, "points")
    points.clear()
    points.send_keys("301")
    browser.find_element(By.ID, "design").click()
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.TAG_NAME, "body")
                                     .get_attribute("data-all-points") == "301")
    lo, hi = (float(x) for x in body.get_attribute("data-all-range").split(","))
    assert math.isclose(lo, 2.2e9, rel_tol=1e-12) and math.isclose(hi, 2.7e9, rel_tol=1e-12)
    query = urllib.parse.parse_qs(urllib.parse.urlparse(browser.current_url).query)
    assert query["sweep"] == ["2.2GHz,2.7GHz"] and query["sweep_scale"] == ["lin"]
    # Back and the link fill both fields again.
    browser.refresh()
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.TAG_NAME, "body")
                                     .get_attribute("data-all-points") == "301")
    assert browser.find_element(By.CSS_SELECTOR, "input[name='sweep'][data-part='1']") \
        .get_attribute("value") == "2.7GHz"
