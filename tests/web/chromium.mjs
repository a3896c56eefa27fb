// How every run here starts Debian's chromium: never a browser of
// Playwright's own, WebGL on SwiftShader so it never hangs on a fallback, and
// no calls home, which a closed network refuses.
export const chromiumLaunchOptions = {
  executablePath: process.env.SONAR_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
};
