// The web build, served from 127.0.0.1, in Debian's chromium: never a
// browser of Playwright's own.
import { defineConfig } from '@playwright/test';

export default defineConfig({
  testDir: '.',
  testMatch: '*.spec.mjs',
  globalSetup: './serve-site.mjs',
  timeout: 180_000,
  workers: 1,
  reporter: [['list']],
  outputDir: process.env.SONAR_WEB_TEST_OUTPUT ?? '../../build/web-test-results',
  use: {
    browserName: 'chromium',
    viewport: { width: 800, height: 600 },
    launchOptions: {
      executablePath: process.env.SONAR_CHROMIUM ?? '/usr/bin/chromium',
      // WebGL on SwiftShader, so it never hangs on a fallback; and no calls
      // home, which a closed network refuses.
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--no-first-run'],
    },
  },
});
