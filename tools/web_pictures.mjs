// The README's pictures of the browser version, taken from the page in the
// system's Chromium: the menu, and option M's screen after a calculation.
//   node tools/web_pictures.mjs --page build-web/index.html --out docs
import path from 'node:path';
import { parseKeyScript } from '../tests/web/key_script.mjs';
import { launch, PageRun } from '../tests/web/page_driver.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
const PAGE = option('page', 'build-web/index.html');
const OUT = option('out', 'docs');

const pictures = [
  { file: 'web-menu.png', keys: '' },
  { file: 'web-high-pass.png', keys: 'm1000<Enter>4700<Enter>' },
];

const browser = await launch();
try {
  for (const { file, keys } of pictures) {
    const run = await PageRun.open(browser, PAGE, { viewport: { width: 1040, height: 640 } });
    await run.play(parseKeyScript(keys));
    await run.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await run.page.locator('#screen-canvas').screenshot({ path: path.join(OUT, file) });
    if (run.errors.length) throw new Error(run.errors.join('; '));
    await run.close();
    console.log(`${path.join(OUT, file)}: ${keys || 'the menu'}`);
  }
} finally {
  await browser.close();
}
