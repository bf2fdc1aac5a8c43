// The README's pictures of the browser version, taken from the page in the
// system's Chromium in device pixels: the menu at ratio 1, the menu on a
// 390 by 844 phone at ratio 3, and option M's screen after a calculation at
// ratio 2.
//   node tools/web_pictures.mjs --page build-web/index.html --out docs
import path from 'node:path';
import { parseKeyScript } from '../tests/web/key_script.mjs';
import { launch, PageRun, pageUrl, option } from '../tests/web/page_driver.mjs';

const PAGE = option('page', 'build-web/index.html');
const OUT = option('out', 'docs');

const pictures = [
  { file: 'web-menu.png', keys: '', viewport: { width: 1040, height: 640 }, ratio: 1 },
  { file: 'web-phone-menu.png', keys: '', viewport: { width: 390, height: 844 }, ratio: 3, touch: true, whole: true },
  { file: 'web-high-pass.png', keys: 'm1000<Enter>4700<Enter>', viewport: { width: 1040, height: 640 }, ratio: 2 },
];

const browser = await launch();
try {
  for (const { file, keys, viewport, ratio, touch, whole } of pictures) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, hasTouch: !!touch, isMobile: !!touch });
    const page = await context.newPage();
    const run = new PageRun(page);
    await page.goto(pageUrl(PAGE, '?clock=manual'));
    await page.waitForFunction(() => window.voltamperix !== undefined);
    await run.settled();
    await run.play(parseKeyScript(keys));
    await page.evaluate(() => voltamperix.test.stillCursor());
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const target = whole ? page : page.locator('#screen-canvas');
    await target.screenshot({ path: path.join(OUT, file), scale: 'device' });
    if (run.errors.length) throw new Error(run.errors.join('; '));
    await context.close();
    console.log(`${path.join(OUT, file)}: ${keys || 'the menu'} at ratio ${ratio}`);
  }
} finally {
  await browser.close();
}
