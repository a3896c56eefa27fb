// The desktop's scenes that the pages are compared with, as
// tests/tools/desktop_scenes.cpp writes them into SONAR_DESKTOP_SCENES.
import { readFileSync } from 'node:fs';
import { readPpm } from './pictures.mjs';

const folder = process.env.SONAR_DESKTOP_SCENES;
if (!folder) throw new Error('SONAR_DESKTOP_SCENES names no folder of desktop scenes');

export const sceneText = (file) => readFileSync(`${folder}/${file}`, 'utf8');
export const desktop = (name) => readPpm(`${folder}/${name}.ppm`);
export const route = () => sceneText('maze1-route.txt').trim();
