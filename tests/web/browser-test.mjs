// Drives the browser build of the game in headless Chromium, as a player would, and checks what
// arrived: the boot through the loading panel and readiness gate, a bot finishing level 1, a
// reload continuing from level 2 with the profile kept, a touch drag moving the view, hiding the
// page storing the profile, and a screenshot in play that is not blank.
// Usage: node browser-test.mjs <page url> <profile folder> <output folder>
import {createRequire} from "node:module";
import fs from "node:fs";
import path from "node:path";

const require = createRequire(path.join(process.env.NOMFARE_TEST_DRIVER, "package.json"));
const puppeteer = require("puppeteer-core");

const [base, profile, out] = process.argv.slice(2);
const chromium = process.env.NOMFARE_CHROMIUM || "/usr/bin/chromium";
// Generous bounds on the wall clock: software WebGL on a small machine is slow, and a step waits
// for the event it needs, not for a number of frames.
const LEVEL_SECONDS = Number(process.env.NOMFARE_WEB_TEST_LEVEL_SECONDS || 900);
const STEP_SECONDS = 180;

const failures = [];
function check(condition, what) {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) failures.push(what);
}

const consoleLines = [];
let waiters = [];
function onLine(text) {
  consoleLines.push(text);
  fs.appendFileSync(path.join(out, "console.log"), text + "\n");
  waiters = waiters.filter((waiter) => !waiter(text));
}
// The next console line (from now on) that matches `pattern`.
function nextLine(pattern, seconds = STEP_SECONDS) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no console line matching ${pattern} within ${seconds} s`)),
                             seconds * 1000);
    waiters.push((text) => {
      const match = text.match(pattern);
      if (!match) return false;
      clearTimeout(timer);
      resolve(match);
      return true;
    });
  });
}

const PROFILE = /(\d+) coins, upgrades mouth (\d+) speed (\d+) capacity (\d+)/;
const profileOf = (match) => match.slice(-4).join(" ");

// Waits until every change of the data folder has reached IndexedDB (a copy that starts while one
// runs is folded into it), with at least `atLeast` copies made.
async function storageSettled(page, atLeast) {
  await page.waitForFunction((n) => {
    const state = Module.nomfarePersist;
    return state && !state.running && (state.saves || 0) >= n;
  }, {timeout: STEP_SECONDS * 1000, polling: 100}, atLeast);
}
const savesSoFar = (page) => page.evaluate(() => (Module.nomfarePersist && Module.nomfarePersist.saves) || 0);

// Pixel statistics of a PNG, computed in the page: mean and spread of the brightness, and how many
// distinct colours (in 4-bit steps) it has.
async function pixelStats(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: "image/png"}));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let sum = 0, sum2 = 0;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) {
      const y = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      sum += y;
      sum2 += y * y;
      colours.add((data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | (data[i + 2] >> 4));
    }
    const n = data.length / 4;
    const mean = sum / n;
    return {mean, spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)), colours: colours.size};
  }, Buffer.from(png).toString("base64"));
}

// The mean absolute difference of two screenshots' pixels in the rows [top, bottom) of the page,
// computed in the page.
async function difference(page, a, b, top, bottom) {
  return page.evaluate(async (first, second, top, bottom) => {
    const load = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], {type: "image/png"}));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const x = await load(first), y = await load(second);
    const width = 360;
    let total = 0;
    const from = top * width * 4, to = Math.min(x.length, bottom * width * 4);
    for (let i = from; i < to; i += 4)
      total += Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2]);
    return total / ((to - from) / 4) / 3;
  }, Buffer.from(a).toString("base64"), Buffer.from(b).toString("base64"), top, bottom);
}

const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
              "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
              "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: chromium, userDataDir: profile, args,
                                        headless: true, protocolTimeout: STEP_SECONDS * 1000});
const timings = {};
try {
  const open = async (query) => {
    const page = await browser.newPage();
    await page.setViewport({width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true, isMobile: true});
    page.on("console", (message) => onLine(message.text()));
    page.on("pageerror", (error) => onLine(`page error: ${error.message}`));
    const started = Date.now();
    const firstLevel = nextLine(/nomfare: playing at level (\d+) with (.*)/, LEVEL_SECONDS);
    await page.goto(base + "/" + query, {waitUntil: "load"});
    return {page, started, firstLevel};
  };

  // 1. A fresh profile: the bot boots the game, plays level 1 and stops once level 2 has loaded.
  let {page, started, firstLevel} = await open("?autoplay&levels=1");
  const completed = nextLine(/nomfare: level 1 completed after/, LEVEL_SECONDS);
  const secondLevel = nextLine(/nomfare: playing at level 2 with (.*)/, LEVEL_SECONDS);
  const first = await firstLevel;
  timings.firstLevelStartSeconds = (Date.now() - started) / 1000;
  check(first[1] === "1", `a fresh profile starts at level 1 (${first[0]})`);
  check(consoleLines.some((line) => /game-management service at the page's origin/.test(line)),
        "the game talks to the service at its page's origin");
  timings.firstFrameMilliseconds = Math.round(await page.evaluate(() => Module.nomfareFirstFrameMs));
  const shot = await page.screenshot({path: path.join(out, "play.png")});
  const stats = await pixelStats(page, shot);
  check(stats.spread > 10 && stats.colours > 50,
        `the screenshot in play is not blank (brightness spread ${stats.spread.toFixed(1)}, ${stats.colours} colours)`);
  await completed;
  check(true, "the bot finished level 1");
  const levelTwo = await secondLevel;
  const endOfRun = profileOf(levelTwo[0].match(PROFILE));
  // The run ends at once and stores the profile on its way out.
  await new Promise((resolve) => setTimeout(resolve, 500));
  await storageSettled(page, 1);
  await page.screenshot({path: path.join(out, "level-2.png")});

  // 2. A reload in the same profile goes on at level 2 with the same coins and upgrades.
  const reloaded = nextLine(/nomfare: playing at level (\d+) with (.*)/, LEVEL_SECONDS);
  await page.reload({waitUntil: "load"});
  const again = await reloaded;
  check(again[1] === "2", `the reloaded game continues at level 2 (${again[0]})`);
  check(profileOf(again[0].match(PROFILE)) === endOfRun,
        `coins and upgrades survive the reload (${endOfRun})`);

  // 3. A touch drag steers the head: the camera follows it, so the view changes far more during
  // the drag than in as long a time of the player standing before it (once the level's opening
  // camera move has settled). The page opens without the bot here, so standing means standing.
  const manual = nextLine(/nomfare: playing at level (\d+) with (.*)/, LEVEL_SECONDS);
  await page.goto(base + "/", {waitUntil: "load"});
  const manualLevel = await manual;
  check(manualLevel[1] === "2", `the page without options opens the same profile (${manualLevel[0]})`);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const still1 = await page.screenshot();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const before = await page.screenshot({path: path.join(out, "before-drag.png")});
  await page.touchscreen.touchStart(180, 420);
  for (let i = 1; i <= 30; ++i) {
    await page.touchscreen.touchMove(180, 420 - i * 4);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  const moved = await page.screenshot({path: path.join(out, "after-drag.png")});
  await page.touchscreen.touchEnd();
  const idle = await difference(page, still1, before, 0, 640);
  const drag = await difference(page, before, moved, 0, 640);
  check(drag > 2 * idle + 1, `a touch drag moves the head (view change ${drag.toFixed(2)} vs ${idle.toFixed(2)} standing)`);

  // 3b. The browser's back (a phone's back gesture) is the game's back button once the player has
  // touched the page: the level gives way to the main menu and the page stays. The menu's Settings
  // opens the settings, whose vibration switch, turned off and on again, vibrates the phone once.
  await page.evaluate(() => {
    window.nomfareVibrations = [];
    navigator.vibrate = (milliseconds) => {
      window.nomfareVibrations.push(milliseconds);
      return true;
    };
  });
  const url = page.url();
  const backPressed = nextLine(/nomfare: back button/);
  const menuShown = nextLine(/nomfare: panel MainMenuPanel shown/);
  await page.evaluate(() => history.back());
  await backPressed;
  await menuShown;
  check(page.url() === url, "the browser's back opens the game's main menu and the page stays");
  const settingsShown = nextLine(/nomfare: popup SettingsPopup opened/);
  await page.touchscreen.tap(180, 350);
  await settingsShown;
  const vibrationOff = nextLine(/nomfare: Vibration off/);
  await page.touchscreen.tap(237, 357);
  await vibrationOff;
  const vibrationOn = nextLine(/nomfare: Vibration on/);
  await page.touchscreen.tap(237, 357);
  await vibrationOn;
  const vibrations = await page.evaluate(() => window.nomfareVibrations);
  check(vibrations.length === 1 && vibrations[0] > 0,
        `turning vibration on vibrates the phone once (${JSON.stringify(vibrations)})`);
  await page.screenshot({path: path.join(out, "settings.png")});

  // 4. Hiding the page pauses the game, which stores the profile: after the browser's storage has
  // it, a page that crashes loses nothing, and the next one starts from the paused profile.
  const pausedLine = nextLine(/nomfare: paused at level (\d+) with (.*)/);
  const beforeHide = await savesSoFar(page);
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", {value: "hidden", configurable: true});
    Object.defineProperty(document, "hidden", {value: true, configurable: true});
    document.dispatchEvent(new Event("visibilitychange"));
  });
  const paused = await pausedLine;
  // What the pause wrote started its copy inside the page's visibility handler.
  await storageSettled(page, beforeHide);
  await page.close();
  const next = await open("");
  const resumed = await next.firstLevel;
  check(resumed[1] === paused[1] && profileOf(resumed[0].match(PROFILE)) === profileOf(paused[0].match(PROFILE)),
        `hiding the page stored the profile (${paused[0]} -> ${resumed[0]})`);
  page = next.page;
  await page.screenshot({path: path.join(out, "resumed.png")});
} catch (error) {
  check(false, error.message);
} finally {
  fs.writeFileSync(path.join(out, "timings.json"), JSON.stringify(timings, null, 2) + "\n");
  await browser.close();
}
console.log(failures.length ? `${failures.length} check(s) failed` : "all browser checks passed");
process.exit(failures.length ? 1 : 0);
