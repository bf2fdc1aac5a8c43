// SPDX-License-Identifier: MIT
// The README's pictures of the browser version, taken from the page in the
// system's Chromium in device pixels: the menu at ratio 1, the menu on a
// 390 by 844 phone at ratio 3, upright and held sideways, the menu on a
// folded phone of 280 by 653 at ratio 3, option M's screen after a
// calculation at ratio 2, and the menu at ratio 1.75. Each browser runs at
// the picture's ratio, laying the page out in device pixels as such a
// device does.
//   node tools/web_pictures.mjs --page build-web/index.html --out docs
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { parseKeyScript } from '../tests/web/key_script.mjs';
import { CHROMIUM, PageRun, option } from '../tests/web/page_driver.mjs';

const PAGE = option('page', 'build-web/index.html');
const OUT = option('out', 'docs');

// `whole`: the whole page, its controls too; otherwise the screen alone.
const pictures = [
  { file: 'web-menu.png', keys: '', viewport: { width: 1040, height: 640 }, ratio: 1 },
  { file: 'web-phone-menu.png', keys: '', viewport: { width: 390, height: 844 }, ratio: 3, touch: true, whole: true },
  { file: 'web-phone-sideways.png', keys: '', viewport: { width: 844, height: 390 }, ratio: 3, touch: true, whole: true },
  { file: 'web-folded-phone.png', keys: '', viewport: { width: 280, height: 653 }, ratio: 3, touch: true, whole: true },
  { file: 'web-high-pass.png', keys: 'm1000<Enter>4700<Enter>', viewport: { width: 1040, height: 640 }, ratio: 2 },
  { file: 'web-ratio-1.75.png', keys: '', viewport: { width: 1280, height: 800 }, ratio: 1.75 },
];

for (const { file, keys, viewport, ratio, touch, whole } of pictures) {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--headless', '--disable-gpu', '--no-first-run', `--force-device-scale-factor=${ratio}`],
  });
  try {
    const context = await browser.newContext({ viewport: null, hasTouch: !!touch });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    // The viewport's size, keeping the browser's own ratio (0).
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...viewport, deviceScaleFactor: 0, mobile: !!touch });
    const run = await PageRun.openOn(page, PAGE);
    await run.play(parseKeyScript(keys));
    await page.evaluate(() => voltamperix.test.stillCursor());
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const clip = whole ? undefined : await page.evaluate(() => {
      const r = document.getElementById('screen-canvas').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, scale: 1 };
    });
    const { data } = await cdp.send('Page.captureScreenshot', { format: 'png', ...(clip ? { clip } : {}) });
    fs.writeFileSync(path.join(OUT, file), Buffer.from(data, 'base64'));
    if (run.errors.length) throw new Error(run.errors.join('; '));
    const size = await page.evaluate(() => [document.getElementById('screen-canvas').width, document.getElementById('screen-canvas').height]);
    console.log(`${path.join(OUT, file)}: ${keys || 'the menu'} at ratio ${ratio}, the screen ${size.join('x')} device pixels`);
  } finally {
    await browser.close();
  }
}
