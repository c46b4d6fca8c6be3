#!/usr/bin/env node
// Quorl's Claude bridge: speaks line-delimited JSON-RPC on stdin and stdout
// and drives Claude sessions through the Claude agent SDK. QUORL_CLAUDE_SDK
// names a module to load in place of the SDK, for end-to-end tests.
import { pathToFileURL } from 'node:url';
import { spawn } from 'node:child_process';
import { startBridge } from './lib/bridge_service.mjs';
import { sdkLoader } from './lib/sdk_loader.mjs';

const replacement = process.env.QUORL_CLAUDE_SDK;
const loadSdk = sdkLoader(replacement ? pathToFileURL(replacement).href : undefined);
const { closed } = startBridge({ input: process.stdin, output: process.stdout, loadSdk, spawn });
closed.then(() => process.exit(0));
