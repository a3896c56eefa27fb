// The web build, served from 127.0.0.1, in Debian's chromium.
import { defineConfig } from '@playwright/test';
import { chromiumLaunchOptions } from './chromium.mjs';

export default defineConfig({
  testDir: '.',
  testMatch: '*.test.mjs',
  globalSetup: './serve-site.mjs',
  timeout: 180_000,
  workers: 1,
  reporter: [['list']],
  outputDir: process.env.SONAR_WEB_TEST_OUTPUT ?? '../../build/web-test-results',
  use: {
    browserName: 'chromium',
    viewport: { width: 800, height: 600 },
    launchOptions: chromiumLaunchOptions,
  },
});
