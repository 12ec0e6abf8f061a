"""The design page's time from a click on Design to the drawn plot, in Debian's
headless chromium (the page records it in <body data-drawn-ms>: the request,
the answer's parsing, the table, the schematic, both plots and the downloads).
    /usr/bin/python3 bench/server_bench/page_time.py BUILD/bin/zladder [ROUNDS]
Prints the median and the slowest over the rounds, for an order-7 low-pass and
an order-7 band-pass."""
import statistics
import subprocess
import sys
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def main():
    zladder = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    server = subprocess.Popen([zladder, "serve", "--port", "0"], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split("at ", 1)[1].split()[0]
    o = Options()
    o.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=1280,1000"):
        o.add_argument(a)
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    try:
        cases = {
            "order-7 low-pass": {"ripple": "0.5", "edge": "1MHz", "stopband": "1.3MHz", "order": "7"},
            "order-7 band-pass": {"type": "bandpass", "ripple": "0.5", "edge": "0.9MHz,1.1MHz",
                                  "stopband": "0.8MHz,1.25MHz", "order": "7"},
        }
        for name, options in cases.items():
            d.get(url + "?" + urllib.parse.urlencode(options))
            WebDriverWait(d, 20).until(lambda x: x.find_element(By.TAG_NAME, "body").get_attribute("data-drawn-ms"))
            times = []
            for _ in range(rounds):
                d.execute_script("document.body.removeAttribute('data-drawn-ms')")
                d.find_element(By.ID, "design").click()
                ms = WebDriverWait(d, 20).until(
                    lambda x: x.find_element(By.TAG_NAME, "body").get_attribute("data-drawn-ms"))
                times.append(float(ms))
            print(f"{name}: click to drawn plot median {statistics.median(times):.1f} ms, "
                  f"slowest {max(times):.1f} ms ({rounds} rounds)")
    finally:
        d.quit()
        server.terminate()
        server.wait(timeout=20)


if __name__ == "__main__":
    main()
